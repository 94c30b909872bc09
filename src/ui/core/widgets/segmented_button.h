#pragma once

#include "ui/core/widgets/clickable_widget.h"

#include <QVector>

#include <optional>

enum class KitIcon;
class ArrowKeyGroup;
class QHBoxLayout;

// One segment of a SegmentedButton.
class SegmentedButtonSegment : public ClickableWidget
{
    Q_OBJECT
public:
    enum class Position { Only, First, Middle, Last };

    SegmentedButtonSegment(const QString &label, std::optional<KitIcon> icon, QWidget *parent = nullptr);

    QString label() const { return _label; }
    void setLabel(const QString &label);
    void setPosition(Position position);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void activate() override;

private:
    QString _label;
    std::optional<KitIcon> _icon;
    Position _position = Position::Only;
};

// A single-choice segmented button: segments in one outlined pill, the
// selected one filled with secondary container and marked with a check. The
// selection is never empty once a segment exists. One stop of the Tab chain:
// the arrow keys move the selection.
class SegmentedButton : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    int addSegment(const QString &label, std::optional<KitIcon> icon = std::nullopt);
    int count() const { return static_cast<int>(_segments.size()); }
    SegmentedButtonSegment *segment(int index) const { return _segments.value(index); }
    void setSegmentLabel(int index, const QString &label);

    int selectedIndex() const { return _selected; }
    // Selects without emitting selectionChanged.
    void setSelectedIndex(int index);

Q_SIGNALS:
    // The user picked another segment.
    void selectionChanged(int index);

private:
    void updatePositions();

    QHBoxLayout *_layout = nullptr;
    ArrowKeyGroup *_keys = nullptr;
    QVector<SegmentedButtonSegment *> _segments;
    int _selected = -1;
};
