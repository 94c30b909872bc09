// Starting the app and the bare window as child processes for the start-up
// and memory benchmarks: offscreen, each with a throw-away home unless given
// one, timed from the spawn to the lines the child prints.
#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// The environment of a child: ours, offscreen, with `home` as its home.
inline std::vector<std::string> childEnvironment(const QString &home)
{
    std::vector<std::string> env;
    const char *replaced[] = {"QT_QPA_PLATFORM=", "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                              "XDG_RUNTIME_DIR="};
    for (char **e = environ; *e; ++e) {
        const bool skip = std::any_of(std::begin(replaced), std::end(replaced),
                                      [e](const char *prefix) { return std::strncmp(*e, prefix, std::strlen(prefix)) == 0; });
        if (!skip) {
            env.emplace_back(*e);
        }
    }
    const std::string h = home.toStdString();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("HOME=" + h);
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + h);
    return env;
}

// A started child whose standard output is read line by line. With
// `extraEnvironment` (entries "NAME=value") it gets those too, and its standard
// input is a pipe that send() writes to.
class Child
{
public:
    Child(const char *program, const std::vector<std::string> &arguments, const QString &home,
          const std::vector<std::string> &extraEnvironment = {})
        : _program(program)
    {
        std::vector<std::string> env = childEnvironment(home);
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char *> envp;
        for (const auto &entry : env) {
            envp.push_back(const_cast<char *>(entry.c_str()));
        }
        envp.push_back(nullptr);
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const auto &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0) {
            std::abort();
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int in[2] = {-1, -1};
        if (!extraEnvironment.empty()) {
            if (pipe(in) != 0) {
                std::abort();
            }
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_addclose(&actions, in[1]);
        }
        _start = Clock::now();
        if (posix_spawn(&_pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) {
            std::fprintf(stderr, "cannot start %s\n", program);
            std::abort();
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _out = out[0];
        if (in[0] >= 0) {
            close(in[0]);
            _in = in[1];
        }
    }

    ~Child()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) {
            close(_out);
        }
        if (_in >= 0) {
            close(_in);
        }
    }

    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return _pid; }
    Clock::time_point start() const { return _start; }

    // The milliseconds from the start to the line `line` on the child's
    // output; aborts when the child ends without printing it.
    double millisecondsTo(const char *line)
    {
        const std::string wanted = std::string(line) + '\n';
        char buffer[256];
        ssize_t n = 0;
        while (_seen.find(wanted) == std::string::npos && (n = read(_out, buffer, sizeof buffer)) > 0) {
            _seen.append(buffer, static_cast<std::size_t>(n));
        }
        const auto now = Clock::now();
        if (_seen.find(wanted) == std::string::npos) {
            std::fprintf(stderr, "%s ended without printing \"%s\"\n", _program, line);
            std::abort();
        }
        return std::chrono::duration<double, std::milli>(now - _start).count();
    }

    // Writes `line` and a line end to the child's standard input.
    void send(const std::string &line)
    {
        const std::string text = line + '\n';
        if (_in < 0 || write(_in, text.data(), text.size()) != ssize_t(text.size())) {
            std::fprintf(stderr, "cannot write to %s\n", _program);
            std::abort();
        }
    }

    // Waits for the child to exit (asking it to end first with `stop`);
    // returns its user + system milliseconds.
    double finish(bool stop = false)
    {
        if (stop) {
            kill(_pid, SIGTERM);
        }
        int status = 0;
        rusage usage{};
        wait4(_pid, &status, 0, &usage);
        _pid = 0;
        auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

private:
    const char *_program;
    pid_t _pid = 0;
    int _out = -1;
    int _in = -1;
    Clock::time_point _start;
    std::string _seen;
};

inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The machine's load averages (1, 5 and 15 minutes), for the figures' context.
inline std::string loadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) {
        return "unknown";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f (%ld cores)", load[0], load[1], load[2],
                  sysconf(_SC_NPROCESSORS_ONLN));
    return text;
}

} // namespace bench
