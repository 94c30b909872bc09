#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

enum class KitIcon;
class QVBoxLayout;

// One option of an AdaptiveSingleChoice: its value, its id (used in keys),
// the label shown and an optional icon.
struct AdaptiveChoice
{
    QVariant value;
    QString id;
    QString label;
    std::optional<KitIcon> icon;
};

// A single choice that shows segmented buttons where there is room and an
// outlined card of radio rows where there is not: segmented when the width it
// is given is at least 480, or at least 320 with a text scale of at most 1.3.
//
// Keys (object names): the segmented form is "<prefix>-segmented" (its
// segments carry none); the stacked form is "<prefix>-stacked" with one row
// "<prefix>-option-<id>" per choice. Picking an option calls `onChanged` with
// its value; the owner then shows the new value with setSelectedValue().
class AdaptiveSingleChoice : public QWidget
{
    Q_OBJECT
public:
    enum class Form { Segmented, Stacked };

    AdaptiveSingleChoice(QString keyPrefix, QVector<AdaptiveChoice> choices, QVariant selectedValue,
                         std::function<void(const QVariant &)> onChanged, QWidget *parent = nullptr);
    ~AdaptiveSingleChoice() override;

    // The form for an available width (negative: unbounded) and a text scale.
    static Form formFor(int availableWidth, qreal textScale);

    Form form() const { return _form; }
    const QString &keyPrefix() const { return _keyPrefix; }
    const QVariant &selectedValue() const { return _selected; }
    const QVector<AdaptiveChoice> &choices() const { return _choices; }

    // Shows `value` as chosen (no option when none has it).
    void setSelectedValue(const QVariant &value);
    // New labels for the same options (after a language change), in order.
    void setLabels(const QStringList &labels);

    // The factor by which the platform scales text. 1 by default: the theme's
    // type scale is set in pixels, so the desktop does not scale it.
    qreal textScale() const { return _textScale; }
    void setTextScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build(Form form);
    void updateSelection();
    void pick(int index);

    QString _keyPrefix;
    QVector<AdaptiveChoice> _choices;
    QVariant _selected;
    std::function<void(const QVariant &)> _onChanged;
    qreal _textScale = 1.0;
    Form _form = Form::Segmented;
    QVBoxLayout *_layout = nullptr;
    QWidget *_body = nullptr;
};
