#pragma once

#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress indicator: a primary arc turning on a
// faint track. Still (a fixed arc) when motion is off.
class CircularProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgress(int diameter = 48, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _diameter;
    qreal _phase = 0;
    QVariantAnimation *_spin = nullptr;
};
