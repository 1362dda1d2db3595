// A window with text on the offscreen platform and a timer whose slot leaks
// 2000 bytes when asked ("leak"). Run by check_lsan.sh in the sanitizer build:
// the toolkit's own start-up must pass the leak check, the slot's leak must not.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

void* volatile gSink = nullptr;

__attribute__((noinline)) void LeakInSlot()
{
    char* p = new char[2000];
    std::memset(p, 0x5a, 2000);
    gSink = p;
    gSink = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool leak = argc > 1 && qstrcmp(argv[1], "leak") == 0;

    // What the program's own start-up touches of the toolkit: widgets with
    // text (fonts), a database connection.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Mould monitor"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    window.resize(320, 200);
    window.show();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &app, [&]() {
        window.grab();
        if (leak)
            LeakInSlot();
        app.quit();
    });
    timer.start(100);
    return app.exec();
}
