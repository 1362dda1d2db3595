/*
 * Supplies the load, the meters and the report for benchmarks that time a cycle inside a running
 * Qt application. App::notify sees the GUI thread's events pass and keeps two running totals,
 * which the Take methods read and reset. OnBusyScreen nests the pieces: it starts the painting
 * load, has WithQuestionOpen run the measurement inside a modal box's event loop, then puts the
 * paint rates into the Table. UseDeviceScreen has to come before the application object, and
 * AnswerBoxes before the first box that must not wait for a user. Tables pass between processes as
 * tab-separated text.
 */
#include "bench/common/benchscreen.h"

#include "core/cyclelock.h"
#include "core/lanstr.h"
#include "kit/choosebox.h"
#include "kit/kitglobals.h"
#include "kit/modalhook.h"
#include "tools/common/mouldpicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace Bench {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns once the queue is empty, so this spins rather than sleeps. ms is a
    // minimum: a slow handler can overrun it.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString UseDeviceScreen(const char* name)
{
    // applicationPid is static and works before an application object exists; the id keeps
    // processes running side by side from sharing a file.
    const QString config = QDir::tempPath() + QStringLiteral("/%1-screen-%2.json").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,\"logicalDpi\":72}]}");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    return config;
}

// ---- the GUI thread's meter ----

namespace {
App* sApp = nullptr;
QDialog* sOpenBox = nullptr;
}  // namespace

App::App(int& argc, char** argv) : MApplication(argc, argv) { sApp = this; }

App* app() { return sApp; }

bool App::IsCycle(QObject* r, const QEvent* e) const
{
    const QEvent::Type t = e->type();
    if (m_Window == nullptr
        || (t != QEvent::Timer && t != QEvent::MetaCall && t != QEvent::SockAct && t != QEvent::ZeroTimerEvent))
        return false;
    if (r == m_Window)
        return true;
    if (r->isWidgetType() || r->isWindowType())
        return false;
    // The nearest widget above a plain object decides: a timer owned by the window counts, a timer
    // owned by a view inside the window does not.
    for (QObject* p = r->parent(); p != nullptr; p = p->parent())
        if (p->isWidgetType())
            return p == m_Window;
    return false;
}

bool App::notify(QObject* receiver, QEvent* event)
{
    // Events of other threads come through notify too. The depth and the totals are not
    // synchronised, so only the GUI thread may touch them.
    if (QThread::currentThread() != thread())
        return MApplication::notify(receiver, event);
    // The lock MApplication takes for the event, taken here first to time the wait.
    const QEvent::Type t = event->type();
    const bool locks = t != QEvent::Paint && t != QEvent::UpdateRequest && t != QEvent::UpdateLater && t != QEvent::Expose;
    // A thread that already holds the lock does not wait for it, so nested events add nothing
    // here.
    const bool waits = locks && !CycleLock::HeldHere();
    const auto w0 = Clock::now();
    if (locks)
        CycleLock::Lock();
    if (waits)
        m_LockWait += Clock::now() - w0;
    bool r;
    // Only the outermost cycle event is timed: a 10 ms timer event that delivers a 4 ms queued
    // call inside it adds 10, not 14. t0 is read after the lock is taken, which leaves the event's
    // own wait out.
    if (m_Depth > 0 || !IsCycle(receiver, event)) {
        r = MApplication::notify(receiver, event);
    } else {
        ++m_Depth;
        const auto t0 = Clock::now();
        r = MApplication::notify(receiver, event);
        m_Spent += Clock::now() - t0;
        --m_Depth;
    }
    if (locks)
        CycleLock::Unlock();
    return r;
}

double App::TakeCycleMs()
{
    // An event still being delivered is added only when it returns, so a call from inside one
    // leaves that time to the next call.
    const double ms = Ms(m_Spent);
    m_Spent = {};
    return ms;
}

double App::TakeLockWaitMs()
{
    const double ms = Ms(m_LockWait);
    m_LockWait = {};
    return ms;
}

// ---- boxes ----

void AnswerBoxes()
{
    ModalHook::set([](QDialog* box, const QString&) {
        // sOpenBox is null outside WithQuestionOpen, so no box matches then. The qualified call
        // runs QDialog's own exec even where the box's class overrides it.
        if (box == sOpenBox)
            return box->QDialog::exec();
        return int(QDialog::Rejected);
    });
}

int WithQuestionOpen(const std::function<int()>& measure)
{
    // Stays 1 if the box is not visible, so a measurement that never ran cannot pass as a success.
    int rc = 1;
    ChooseBox* box = gpChooseBox;
    // Must be set before exec, or the hook from AnswerBoxes would reject this box as well.
    sOpenBox = box;
    // From a timer event, not a queued call: a measurement run from inside a
    // posted event's delivery can starve the posted paint requests.
    QTimer::singleShot(1, box, [&] {
        if (!box->isVisible())
            std::printf("the question box is not open\n");
        else
            rc = measure();
        box->done(QDialog::Rejected);
    });
    box->setText(Lan(140));   // the stop question, asked while the detection runs
    // Blocks until the lambda calls done, which keeps the locals it captures by reference alive.
    box->exec();
    sOpenBox = nullptr;
    return rc;
}

// ---- the busy screen ----

namespace {

class LoadView : public QWidget
{
public:
    LoadView(QWidget* parent, const QImage* frame, int index, int* paints)
        : QWidget(parent), m_Frame(frame), m_Index(index), m_Paints(paints)
    {
        // Qt no longer erases the background, so paintEvent has to cover the whole rectangle; its
        // fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 40));
        // The full frame to colour at every paint, as a view that shows the camera's picture.
        const QImage rgb = m_Frame->convertToFormat(QImage::Format_RGB32);
        // Stretched without keeping proportions: a 480 x 500 view leaves 472 x 468 below the
        // caption.
        p.drawImage(rect().adjusted(4, 28, -4, -4), rgb);
        p.setPen(Qt::white);
        // The counter is shared by the views, so the caption shows their joint total, not this
        // view's own.
        p.drawText(QRect(6, 0, width() - 12, 28), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("view %1   frame %2").arg(m_Index + 1).arg(++*m_Paints));
    }

private:
    const QImage* m_Frame;
    int m_Index;
    int* m_Paints;
};

class StallView : public QWidget
{
public:
    StallView(QWidget* parent, int* stalls) : QWidget(parent), m_Stalls(stalls) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Sleeps on the GUI thread, so timers, queued calls and other paints wait as well.
        QThread::msleep(200);
        ++*m_Stalls;
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 20, 60));
    }

private:
    int* m_Stalls;
};

}  // namespace

// Member order matters: destruction runs backwards, so the timers go before the window, and the
// window deletes its child views before the frame they point to goes.
struct BusyScreen::Impl {
    QImage frame;
    QWidget window;
    std::vector<QWidget*> views;
    QWidget* stall = nullptr;
    QTimer frames, stalls;
    int paints = 0, stalled = 0;
};

BusyScreen::BusyScreen() : m(std::make_unique<Impl>())
{
    m->frame = RenderMouldPicture(1920, 1080).convertToFormat(QImage::Format_Grayscale8);
    m->window.setGeometry(0, 0, 1920, 1080);
    m->window.setWindowTitle(QStringLiteral("busy screen"));
    for (int i = 0; i < 8; ++i) {
        auto* v = new LoadView(&m->window, &m->frame, i, &m->paints);
        // Four columns by two rows: i = 5 lands at x = 480, y = 500. The rows end at y = 1000,
        // where the stall strip begins.
        v->setGeometry((i % 4) * 480, (i / 4) * 500, 480, 500);
        m->views.push_back(v);
    }
    m->stall = new StallView(&m->window, &m->stalled);
    m->stall->setGeometry(0, 1000, 1920, 80);
    m->frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m->frames, &QTimer::timeout, &m->window, [this] {
        // update only requests a paint, and requests still pending merge into one, so a blocked
        // GUI thread lowers the count instead of building a backlog.
        for (QWidget* v : m->views)
            v->update();
    });
    QObject::connect(&m->stalls, &QTimer::timeout, m->stall, [this] { m->stall->update(); });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
BusyScreen::~BusyScreen() = default;

void BusyScreen::Start()
{
    m->paints = m->stalled = 0;
    m->window.show();
    m->frames.start(100);
    m->stalls.start(1000);
}

void BusyScreen::Stop()
{
    m->frames.stop();
    m->stalls.stop();
    m->window.hide();
}

int BusyScreen::Paints() const { return m->paints; }
int BusyScreen::Stalls() const { return m->stalled; }

int OnBusyScreen(const std::function<int()>& measure, Table& table, const std::string& column)
{
    BusyScreen busy;
    busy.Start();
    // Lets the first paints pass; the counts read next are subtracted to keep them out of the
    // rates.
    Pump(500);
    const int paints = busy.Paints(), stalls = busy.Stalls();
    QElapsedTimer t;
    t.start();
    int rc = WithQuestionOpen(measure);
    const double s = static_cast<double>(t.elapsed()) / 1000.0;
    const int p = busy.Paints() - paints, st = busy.Stalls() - stalls;
    busy.Stop();
    table.AddValue("busy screen: view paints per second", "8 views x 10", column, p / s, "/s");
    table.AddValue("busy screen: 200 ms paints per second", "1", column, st / s, "/s");
    // A failed measurement keeps its own code. Fewer than 8 view paints is less than one per view
    // on average; a missing 200 ms paint counts only after 2.5 s, since one is due each second.
    if (rc == 0 && (p < 8 || (s > 2.5 && st == 0))) {
        std::printf("%s: the busy screen did not keep painting (%d view paints, %d 200 ms paints in %.1f s)\n",
                    column.c_str(), p, st, s);
        rc = 1;
    }
    return rc;
}

// ---- figures ----

Stats Of(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    // For an even count this is the upper middle: the third of 4 values.
    s.median = v[v.size() / 2];
    // 200 samples give index 198, the second largest; 20 give index 19, which is the maximum
    // itself.
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * 0.99))];
    s.max = v.back();
    return s;
}

// Rows and columns keep the order of their first appearance; a second value for the same row and
// column replaces the first.
void Table::Put(const Cell& c)
{
    if (std::find(m_Rows.begin(), m_Rows.end(), c.row) == m_Rows.end())
        m_Rows.push_back(c.row);
    if (std::find(m_Columns.begin(), m_Columns.end(), c.column) == m_Columns.end())
        m_Columns.push_back(c.column);
    for (Cell& o : m_Cells)
        if (o.row == c.row && o.column == c.column) {
            o = c;
            return;
        }
    m_Cells.push_back(c);
}

void Table::Add(const std::string& row, const std::string& target, const std::string& column,
                const std::vector<double>& v, bool withMax, const char* unit)
{
    const Stats s = Of(v);
    char text[96];
    if (s.n == 0)
        std::snprintf(text, sizeof text, "no samples");
    else if (withMax)
        std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f %s (n=%zu)", s.median, s.p99, s.max, unit, s.n);
    else
        std::snprintf(text, sizeof text, "%.1f / %.1f %s (n=%zu)", s.median, s.p99, unit, s.n);
    Put({row, target, column, text});
}

void Table::AddValue(const std::string& row, const std::string& target, const std::string& column, double value,
                     const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    Put({row, target, column, text});
}

void Table::Print(const char* title) const
{
    std::vector<std::string> head{"figure", "target"};
    head.insert(head.end(), m_Columns.begin(), m_Columns.end());
    std::vector<std::vector<std::string>> lines{head};
    for (const std::string& r : m_Rows) {
        std::vector<std::string> l{r, ""};
        for (const std::string& c : m_Columns) {
            std::string text = "-";
            for (const Cell& cell : m_Cells)
                if (cell.row == r && cell.column == c) {
                    text = cell.text;
                    // The target column is shared by the row, so the last non-empty target in
                    // column order wins.
                    if (!cell.target.empty())
                        l[1] = cell.target;
                }
            l.push_back(text);
        }
        lines.push_back(l);
    }
    std::vector<size_t> width(head.size(), 0);
    for (const auto& l : lines)
        for (size_t i = 0; i < l.size(); ++i)
            width[i] = std::max(width[i], l[i].size());
    std::printf("\n%s\n", title);
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string out = "|";
        for (size_t i = 0; i < lines[k].size(); ++i)
            out += " " + lines[k][i] + std::string(width[i] - lines[k][i].size(), ' ') + " |";
        std::printf("%s\n", out.c_str());
        if (k == 0) {
            out = "|";
            // Two extra dashes cover the blanks around the text.
            for (size_t w : width)
                out += std::string(w + 2, '-') + "|";
            std::printf("%s\n", out.c_str());
        }
    }
    std::fflush(stdout);
}

void Table::Emit() const
{
    for (const Cell& c : m_Cells)
        std::printf("@cell\t%s\t%s\t%s\t%s\n", c.row.c_str(), c.target.c_str(), c.column.c_str(), c.text.c_str());
    std::fflush(stdout);
}

void Table::Merge(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("@cell\t"))
            continue;
        const QList<QByteArray> f = line.split('\t');
        // The mark and four fields make 5. A tab inside a field would give more, and the line
        // would be dropped.
        if (f.size() == 5)
            Put({f[1].toStdString(), f[2].toStdString(), f[3].toStdString(), f[4].toStdString()});
    }
}

}  // namespace Bench
