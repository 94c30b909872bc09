#pragma once

#include <QByteArray>

#include <map>
#include <string>

// A harness: feeds one input to a parser of outside input. It catches the
// errors the parser documents for bad input (every PyrelloError) and lets
// anything else escape, so a stray exception is a finding like a crash.
using FuzzHarness = void (*)(const QByteArray &input);

// Every harness linked into this executable, by name (the file's name: the
// libFuzzer target, its corpus and its regression folder are named after it).
const std::map<std::string, FuzzHarness> &fuzzHarnesses();

struct FuzzHarnessRegistration
{
    FuzzHarnessRegistration(const char *name, FuzzHarness harness);
};

#define PYRELLO_FUZZ_HARNESS(name)                                                                                \
    static void fuzzHarness_##name(const QByteArray &input);                                                    \
    static const FuzzHarnessRegistration fuzzHarnessRegistration_##name(#name, &fuzzHarness_##name);            \
    static void fuzzHarness_##name(const QByteArray &input)
