// The yardstick of the start-up and memory benchmarks: a bare Qt Widgets
// window of the app's default size that prints "first-frame" right after its
// first paint, exactly as pyrello's probes do, then quits; with --keep-open it
// stays open (until it is ended).
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget
{
public:
    explicit Window(bool keepOpen) : _keepOpen(keepOpen) {}

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && !_reported) {
            _reported = true;
            QTimer::singleShot(0, this, [this] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                if (!_keepOpen) {
                    QCoreApplication::exit(0);
                }
            });
        }
        return handled;
    }

private:
    bool _keepOpen;
    bool _reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window(app.arguments().contains(QStringLiteral("--keep-open")));
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
