// The memory benchmark's hand: a small library the benchmark preloads into
// the programs it starts (LD_PRELOAD), the app and the bare window alike, so
// both carry the same extra code. It changes nothing in the program it is
// loaded into; it only acts on what the benchmark asks:
//
// - Reading lines from standard input, "pick N" clicks the N-th destination
//   of the window's navigation (counted from the top, or from the left for a
//   bar) with a mouse press and release sent to the window, as a person's
//   click arrives, and answers "picked N" on standard output once the click
//   has been handled.
//
// - "press NAME" clicks the first visible widget (top to bottom, then left to
//   right) whose object name, accessible name or class name is NAME, and
//   answers "pressed NAME" (or "no NAME"); "type TEXT" types TEXT into the
//   first visible line edit, a key at a time, and answers "typed". The code
//   layout tool (tools/code_layout) uses them for a broader session of use.
//
// - A measurement switch: with PYRELLO_BENCH_KEEP_PROGRAM_PAGES=1 in its
//   environment, the program's request to let its own code and read-only data
//   leave the resident set (madvise(MADV_DONTNEED) over the read-only
//   segments of the program file) is answered as done and not carried out,
//   so the benchmark can show the figures with and without that step. Every
//   other madvise goes through unchanged.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Range
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// The read-only loaded segments of the program file (the first object listed).
std::vector<Range> programReadOnlySegments()
{
    std::vector<Range> ranges;
    dl_iterate_phdr(
        [](dl_phdr_info *program, size_t, void *data) {
            auto *out = static_cast<std::vector<Range> *>(data);
            for (int i = 0; i < program->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = program->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && !(segment.p_flags & PF_W)) {
                    const uintptr_t begin = program->dlpi_addr + segment.p_vaddr;
                    out->push_back({begin, begin + segment.p_memsz});
                }
            }
            return 1;
        },
        &ranges);
    return ranges;
}

bool keepProgramPages()
{
    static const bool keep = [] {
        const char *value = std::getenv("PYRELLO_BENCH_KEEP_PROGRAM_PAGES");
        return value && std::strcmp(value, "1") == 0;
    }();
    return keep;
}

bool insideProgramFile(void *address, size_t length)
{
    static const std::vector<Range> segments = programReadOnlySegments();
    const auto begin = reinterpret_cast<uintptr_t>(address);
    return std::any_of(segments.begin(), segments.end(), [&](const Range &segment) {
        return begin < segment.end + 4096 && begin + length > segment.begin;
    });
}

// Presses and releases the left button over the middle of `item`, sent to its
// window as the window system delivers a click.
void click(QWidget *item)
{
    QWidget *window = item->window();
    QWindow *handle = window->windowHandle();
    // The middle of the part that shows (a card may be half out of its scroll view).
    const QRect shown = item->visibleRegion().boundingRect();
    const QPointF at = item->mapTo(window, (shown.isEmpty() ? item->rect() : shown).center());
    const QPointF global = window->mapToGlobal(at.toPoint());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        if (handle) {
            QCoreApplication::sendEvent(handle, &event);
        } else {
            QCoreApplication::sendEvent(window, &event);
        }
    }
}

// The visible widgets of the shown windows matching `accept`, top to bottom,
// then left to right.
template<typename Accept>
QList<QWidget *> visibleWidgets(Accept accept)
{
    QList<QWidget *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible() && accept(child)) {
                found.append(child);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// The destinations of the window's navigation, in order.
QList<QWidget *> destinations()
{
    return visibleWidgets([](QWidget *widget) {
        return std::strcmp(widget->metaObject()->className(), "NavigationDestinationItem") == 0;
    });
}

QWidget *namedWidget(const QString &name)
{
    const QList<QWidget *> found = visibleWidgets([&](QWidget *widget) {
        return (widget->objectName() == name || widget->accessibleName() == name
                || QLatin1String(widget->metaObject()->className()) == name)
            && !widget->visibleRegion().isEmpty();
    });
    return found.isEmpty() ? nullptr : found.first();
}

void typeInto(QWidget *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    for (const QChar character : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(field, &event);
        }
    }
}

void answer(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

void handle(const QByteArray &line)
{
    if (line.startsWith("pick ")) {
        const int index = line.mid(5).trimmed().toInt();
        const QList<QWidget *> items = destinations();
        if (index < 0 || index >= items.size()) {
            answer("no destination " + QByteArray::number(index) + '\n');
            return;
        }
        click(items[index]);
        answer("picked " + QByteArray::number(index) + '\n');
    } else if (line.startsWith("press ")) {
        const QByteArray name = line.mid(6).trimmed();
        QWidget *widget = namedWidget(QString::fromUtf8(name));
        if (widget) {
            click(widget);
        }
        answer((widget ? "pressed " : "no ") + name + '\n');
    } else if (line.startsWith("type ")) {
        const QList<QWidget *> fields = visibleWidgets([](QWidget *widget) { return widget->inherits("QLineEdit"); });
        if (!fields.isEmpty()) {
            typeInto(fields.first(), QString::fromUtf8(line.mid(5).trimmed()));
        }
        answer(fields.isEmpty() ? "no field\n" : "typed\n");
    }
}

void listen()
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    auto *pending = new QByteArray;
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier, pending] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier->setEnabled(false); // the benchmark closed its end
            return;
        }
        pending->append(buffer, n);
        qsizetype end = 0;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            handle(line);
        }
    });
}

void startHand()
{
    // Once the application runs its event loop.
    QMetaObject::invokeMethod(qApp, &listen, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startHand)

extern "C" int madvise(void *address, size_t length, int advice) noexcept
{
    using Madvise = int (*)(void *, size_t, int);
    static const auto real = reinterpret_cast<Madvise>(dlsym(RTLD_NEXT, "madvise"));
    if (advice == MADV_DONTNEED && keepProgramPages() && insideProgramFile(address, length)) {
        return 0;
    }
    return real(address, length, advice);
}
