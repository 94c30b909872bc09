#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class RecipeMediaImage;

// The hero of the library: the burger picture, darkened, under the brand row,
// the kicker, the headline, the body text and the "Plan a cook" button.
class LibraryHero : public QWidget
{
    Q_OBJECT
public:
    // The column of texts is at most this wide.
    static constexpr int maxTextWidth = 700;

    explicit LibraryHero(QWidget *parent = nullptr);

    QPushButton *planButton() const { return _plan; }
    RecipeMediaImage *image() const { return _image; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void planCookRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void restyle();
    bool buttonBesideText(int width) const;
    QRect bodyRect() const;

    RecipeMediaImage *_image = nullptr;
    QWidget *_scrim = nullptr;
    QWidget *_content = nullptr;
    QWidget *_brandMark = nullptr;
    QLabel *_brandName = nullptr;
    QLabel *_kicker = nullptr;
    QLabel *_headline = nullptr;
    QLabel *_body = nullptr;
    QPushButton *_plan = nullptr;
};
