#pragma once

#include <memory>

class AppSettingsViewModel;
class QObject;

// Keeps the whole application in the view model's interface language and
// theme: applies them now and again after every change, while `context`
// lives. The language is applied only when it differs from the one shown, so
// a theme change relabels nothing. A language of "system" is the platform's
// (English for English, Hungarian for anything else).
void bindAppSettings(const std::shared_ptr<AppSettingsViewModel> &settings, QObject *context);
