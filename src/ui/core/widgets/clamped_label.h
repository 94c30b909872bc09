#pragma once

#include <QLabel>

// A plain-text label cut to at most `maxLines` lines, the last one ending in
// "…" when the text needs more; cut again whenever its width or font changes.
// The whole text stays its accessible name and tool tip.
class ClampedLabel : public QLabel
{
public:
    explicit ClampedLabel(int maxLines, QWidget *parent = nullptr);

    const QString &fullText() const { return _full; }
    void setFullText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clamp();

    int _maxLines;
    QString _full;
};
