// I/O-board simulator: opens a pseudo-terminal, prints its device path as the
// first line on stdout and answers on it like the board at 115200 8N1.
//
//   iosim [--log FILE] [--duration SECONDS] [SCRIPT]
//
// Every status request (5F 02 00 00 61 F5) gets a status frame with the
// simulated inputs and the outputs last received; a set-outputs frame
// (5F 01 lo hi sum F5) changes the outputs. SCRIPT plays input changes, one per
// line "<seconds> in<N>=<0|1>" (N = physical input 1..10; seconds from the
// start); "<seconds> silent=<0|1>" stops and resumes the answers (a board
// unplugged), "<seconds> garbled=<0|1>" sends them with a wrong checksum (a
// board miswired or at another speed); "repeat <seconds>" replays the whole
// script with that period; '#' starts a comment. SCRIPT "-" reads such lines from stdin as they come, a
// time already past taking effect at once. Every frame is logged as one line
// "<seconds> <rx|tx> <hex bytes>" to FILE, or stderr. Ends on SIGTERM or
// SIGINT, or after --duration.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

// What an event changes: an input bit, or how the board answers.
enum class What { Input, Silent, Garbled };

struct Event {
    double at;
    int bit;
    int level;
    What what = What::Input;
};

double Now(const timespec& start)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec - start.tv_sec) + static_cast<double>(t.tv_nsec - start.tv_nsec) / 1e9;
}

unsigned char Sum(const unsigned char* p, int n)
{
    unsigned int s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i];
    return static_cast<unsigned char>(s & 0xFF);
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// One script line into an event or a repeat period. False on a malformed line.
bool ParseLine(const std::string& raw, std::vector<Event>* events, double* repeat)
{
    std::string line = raw;
    const size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.erase(hash);
    line = Trim(line);
    if (line.empty())
        return true;
    double period = 0;
    char tail = 0;
    if (std::sscanf(line.c_str(), "repeat %lf %c", &period, &tail) == 1) {
        if (period <= 0)
            return false;
        *repeat = period;
        return true;
    }
    double at = 0;
    int n = 0;
    int level = 0;
    char mode[16] = {};
    if (std::sscanf(line.c_str(), "%lf %15[a-z]=%d %c", &at, mode, &level, &tail) == 3
        && (std::strcmp(mode, "silent") == 0 || std::strcmp(mode, "garbled") == 0)) {
        if (at < 0 || (level != 0 && level != 1))
            return false;
        events->push_back({at, 0, level, mode[0] == 's' ? What::Silent : What::Garbled});
        return true;
    }
    if (std::sscanf(line.c_str(), "%lf in%d=%d %c", &at, &n, &level, &tail) != 3)
        return false;
    if (at < 0 || n < 1 || n > 10 || (level != 0 && level != 1))
        return false;
    events->push_back({at, n - 1, level, What::Input});
    return true;
}

class Logger
{
public:
    explicit Logger(FILE* f) : m_File(f) {}
    void Frame(double t, const char* dir, const unsigned char* p, int n)
    {
        std::fprintf(m_File, "%.3f %s", t, dir);
        for (int i = 0; i < n; ++i)
            std::fprintf(m_File, " %02X", p[i]);
        std::fputc('\n', m_File);
        std::fflush(m_File);
    }

private:
    FILE* m_File;
};

void Usage()
{
    std::fprintf(stderr, "usage: iosim [--log FILE] [--duration SECONDS] [SCRIPT|-]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const char* logPath = nullptr;
    const char* scriptPath = nullptr;
    double duration = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (a == "--duration" && i + 1 < argc) {
            char* end = nullptr;
            duration = std::strtod(argv[++i], &end);
            if (!end || *end || duration <= 0) {
                Usage();
                return 2;
            }
        } else if ((a.empty() || a[0] != '-' || a == "-") && !scriptPath) {
            scriptPath = argv[i];
        } else {
            Usage();
            return 2;
        }
    }

    std::vector<Event> events;
    double repeat = 0;
    const bool fromStdin = scriptPath && std::strcmp(scriptPath, "-") == 0;
    if (scriptPath && !fromStdin) {
        FILE* f = std::fopen(scriptPath, "r");
        if (!f) {
            std::fprintf(stderr, "iosim: cannot read %s: %s\n", scriptPath, std::strerror(errno));
            return 2;
        }
        char buf[256];
        int lineNo = 0;
        while (std::fgets(buf, sizeof buf, f)) {
            ++lineNo;
            if (!ParseLine(buf, &events, &repeat)) {
                std::fprintf(stderr, "iosim: %s:%d: not \"<seconds> in<N>=<0|1>\": %s", scriptPath, lineNo, buf);
                std::fclose(f);
                return 2;
            }
        }
        std::fclose(f);
        // Equal times keep their order in the file.
        std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.at < y.at; });
    }

    FILE* logFile = stderr;
    if (logPath) {
        logFile = std::fopen(logPath, "w");
        if (!logFile) {
            std::fprintf(stderr, "iosim: cannot write %s: %s\n", logPath, std::strerror(errno));
            return 2;
        }
    }
    Logger log(logFile);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "iosim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char* slaveName = ptsname(master);
    if (!slaveName) {
        std::fprintf(stderr, "iosim: no pseudo-terminal name: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string path = slaveName;
    // Holding the far end open keeps the master readable while no monitor has
    // it open; raw, so that nothing is echoed back before the monitor opens it.
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios t;
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            cfsetispeed(&t, B115200);
            cfsetospeed(&t, B115200);
            tcsetattr(slave, TCSANOW, &t);
        }
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);

    int inputs = 0;
    int outputs = 0;
    bool silent = false;
    bool garbled = false;
    const auto apply = [&](const Event& e) {
        if (e.what == What::Silent)
            silent = e.level != 0;
        else if (e.what == What::Garbled)
            garbled = e.level != 0;
        else
            inputs = (inputs & ~(1 << e.bit)) | (e.level << e.bit);
    };
    size_t next = 0;        // next scripted event
    double offset = 0;      // start of the current repetition
    std::vector<unsigned char> rx;
    std::string stdinLine;
    std::vector<Event> live;   // lines from stdin, taken in the order they came
    size_t liveNext = 0;
    bool stdinOpen = fromStdin;

    while (!gStop) {
        const double t = Now(start);
        if (duration > 0 && t >= duration)
            break;

        // Scripted input changes that are due.
        while (!events.empty()) {
            if (next == events.size()) {
                if (repeat <= 0)
                    break;
                next = 0;
                offset += repeat;
            }
            if (events[next].at + offset > t)
                break;
            apply(events[next++]);
        }

        while (liveNext < live.size() && live[liveNext].at <= t) {
            apply(live[liveNext++]);
        }

        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int nfds = stdinOpen ? 2 : 1;
        int wait = 10;
        if (!events.empty() && (next < events.size() || repeat > 0)) {
            const double due = next < events.size() ? events[next].at + offset : events[0].at + offset + repeat;
            wait = std::max(0, std::min(wait, static_cast<int>((due - t) * 1000.0) + 1));
        }
        if (liveNext < live.size())
            wait = std::max(0, std::min(wait, static_cast<int>((live[liveNext].at - t) * 1000.0) + 1));
        const int r = poll(fds, static_cast<nfds_t>(nfds), wait);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "iosim: poll: %s\n", std::strerror(errno));
            return 1;
        }

        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buf[256];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                stdinOpen = false;
            } else {
                stdinLine.append(buf, static_cast<size_t>(n));
                size_t nl;
                while ((nl = stdinLine.find('\n')) != std::string::npos) {
                    double ignored = 0;
                    if (!ParseLine(stdinLine.substr(0, nl), &live, &ignored))
                        std::fprintf(stderr, "iosim: not \"<seconds> in<N>=<0|1>\": %s\n", stdinLine.substr(0, nl).c_str());
                    stdinLine.erase(0, nl + 1);
                }
            }
        }

        if (!(fds[0].revents & POLLIN))
            continue;
        unsigned char buf[512];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            continue;
        rx.insert(rx.end(), buf, buf + n);

        // Command frames, resynchronising one byte at a time.
        size_t i = 0;
        while (rx.size() - i >= 6) {
            const unsigned char* f = rx.data() + i;
            if (f[0] != 0x5F || f[5] != 0xF5 || f[4] != Sum(f, 4)) {
                ++i;
                continue;
            }
            const double now = Now(start);
            log.Frame(now, "rx", f, 6);
            const int value = f[2] | f[3] << 8;
            if (f[1] == 1) {
                outputs = value & 0x3FF;
            } else if (f[1] == 2 && !silent) {
                unsigned char s[8] = {0x5F, 0x00,
                                      static_cast<unsigned char>(inputs & 0xFF), static_cast<unsigned char>((inputs >> 8) & 3),
                                      static_cast<unsigned char>(outputs & 0xFF), static_cast<unsigned char>((outputs >> 8) & 3),
                                      0, 0xF5};
                s[6] = static_cast<unsigned char>(Sum(s, 6) ^ (garbled ? 0x5A : 0));
                if (write(master, s, sizeof s) == static_cast<ssize_t>(sizeof s))
                    log.Frame(now, "tx", s, 8);
            }
            i += 6;
        }
        rx.erase(rx.begin(), rx.begin() + static_cast<long>(i));
    }

    if (slave >= 0)
        close(slave);
    close(master);
    if (logFile != stderr)
        std::fclose(logFile);
    return 0;
}
