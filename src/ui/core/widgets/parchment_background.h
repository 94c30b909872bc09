#pragma once

#include <QImage>
#include <QObject>

class QWidget;

// The faint parchment-and-embers picture over the surface colour behind a
// screen. install() lays it under everything the screen paints; the
// composition is made once per size and theme, off the user-interface thread,
// and redone on a palette change; each paint only copies it (no scaling).
// It takes no input and is not seen by assistive technology.
class ParchmentBackground : public QObject
{
    Q_OBJECT
public:
    // How strongly the picture shows over the surface, per theme.
    struct Strength
    {
        qreal dark = 0;
        qreal light = 0;
    };
    // The strength behind the planner screens (hub, shopping list, cook log, timeline).
    static constexpr Strength planner{0.06, 0.14};

    static ParchmentBackground *install(QWidget *screen, Strength strength);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ParchmentBackground(QWidget *screen, Strength strength);
    void paint();
    void requestComposition(QSize deviceSize, qreal dpr, const QColor &surface, qreal opacity, bool dark);

    QWidget *_screen;
    Strength _strength;
    QImage _composed;
    bool _composedDark = false;
    QSize _requestedSize; // of the composition under way, if any
    bool _requestedDark = false;
    int _generation = 0;
};
