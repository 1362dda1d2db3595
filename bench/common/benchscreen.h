#pragma once
// What the cycle benchmarks share: the application with a meter of the GUI
// thread's time taken by the cycle, a busy screen, a question box left open,
// and a table of figures printed with their targets beside them.

#include "core/mapplication.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace Bench {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d);

// Runs the GUI thread's events for ms milliseconds.
void Pump(int ms);

// A 1920 x 1080 offscreen screen at 72 dpi, as the device's; set before the
// application is made. Returns the file to remove at the end.
QString UseDeviceScreen(const char* name);

// The application of a benchmark: the program's own, so that the GUI thread
// holds the cycle lock while it dispatches events as it does in the monitor.
// It meters the time the GUI thread spends on the cycle: every timer event,
// queued call and socket notice the GUI thread delivers to the window or to
// an object the window owns that is not a widget (its timers and helpers),
// measured from the outermost such event so nothing is counted twice.
// Paints, touches and the views' own objects are the screen's and are left
// out. What runs on the cycle's thread costs the GUI thread nothing; what it
// hands to the window in queued calls is counted. Apart from that it meters
// how long the GUI thread waits for the cycle lock before an event (any
// event), which is time the cycle holds the screen up.
class App : public MApplication
{
public:
    App(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    void Watch(QWidget* window) { m_Window = window; }
    // GUI-thread time of the cycle since the last call, in ms.
    double TakeCycleMs();
    // GUI-thread time spent waiting for the cycle lock since the last call, in ms.
    double TakeLockWaitMs();

private:
    bool IsCycle(QObject* receiver, const QEvent* event) const;

    QWidget* m_Window = nullptr;
    int m_Depth = 0;
    Clock::duration m_Spent{};
    Clock::duration m_LockWait{};
};

App* app();

// Every box opened while the benchmark runs is answered No at once, but the
// question WithQuestionOpen opens.
void AnswerBoxes();

// Runs measure with a question box open the way the screens open one
// (setText, exec), closing it after; returns what measure returns.
int WithQuestionOpen(const std::function<int()>& measure);

// The busy screen: a window of 8 views painting a full 1920 x 1080 grey frame
// each at 10 frames per second (converted to colour at every paint, scaled to
// the view, a caption and a background fill), and a widget whose paint takes
// 200 ms, repainted once a second.
class BusyScreen
{
public:
    BusyScreen();
    ~BusyScreen();
    void Start();
    void Stop();
    // Paints of the views and stalls done since Start.
    int Paints() const;
    int Stalls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

class Table;

// Runs measure on the busy screen with the question open, adds the busy
// screen's paint rates to the table's column, and fails when the screen did
// not keep painting meanwhile (the load would be missing from the figures).
int OnBusyScreen(const std::function<int()>& measure, Table& table, const std::string& column);

// Percentiles of a series.
struct Stats {
    size_t n = 0;
    double median = 0, p99 = 0, max = 0;
};
Stats Of(std::vector<double> v);

// Figures by row and column, printed as a table with each row's target
// beside it; also written as lines a parent run reads back (Merge).
class Table
{
public:
    // A series' median / p99 (and max when withMax).
    void Add(const std::string& row, const std::string& target, const std::string& column, const std::vector<double>& v,
             bool withMax = false, const char* unit = "ms");
    // A single value.
    void AddValue(const std::string& row, const std::string& target, const std::string& column, double value,
                  const char* unit);
    void Print(const char* title) const;
    // The lines of this table, and a table read back from such lines.
    void Emit() const;
    void Merge(const QByteArray& output);

private:
    struct Cell {
        std::string row, target, column, text;
    };
    void Put(const Cell& c);
    std::vector<std::string> m_Rows, m_Columns;
    std::vector<Cell> m_Cells;
};

}  // namespace Bench
