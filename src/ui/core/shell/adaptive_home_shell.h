#pragma once

#include <QWidget>

class Divider;
class NavigationShell;
class NavigationDestinations;

// The frame around the five top-level destinations. By the width it has:
// an extended navigation rail from 1180, a compact rail with labels from 760,
// a bottom navigation bar below that. Picking a destination shows its branch;
// picking the current one again returns that branch to its initial location.
class AdaptiveHomeShell : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { ExtendedRail, CompactRail, BottomBar };

    explicit AdaptiveHomeShell(NavigationShell &shell, QWidget *parent = nullptr);
    ~AdaptiveHomeShell() override;

    static Layout layoutForWidth(qreal width);

    Layout currentLayout() const { return _layout; }
    // The rail or bar shown now (built at the first resize).
    NavigationDestinations *navigation() const { return _navigation; }

    // Decodes the navigation's pictures ahead of the first frame, on the
    // calling thread (see decodeSmallPictures).
    static void decodePictures();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildNavigation(Layout layout);
    void placeChildren();
    void retranslate();

    NavigationShell &_shell;
    QWidget *_branches = nullptr;
    NavigationDestinations *_navigation = nullptr;
    Divider *_divider = nullptr;
    Layout _layout = Layout::BottomBar;
    bool _built = false;
};
