#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class CookLogDetailViewModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The picture of a local photo file, cropped to fill, or a muted photo mark
// on the surface-container colour when there is no path, no file or no
// readable picture.
class LocalPhoto : public QWidget
{
    Q_OBJECT
public:
    LocalPhoto(const std::optional<QString> &path, bool cropToFill, QWidget *parent = nullptr);

    bool showsPlaceholder() const { return _image.isNull(); }
    // Zoom for the viewer: 1 fits the whole picture.
    void setZoom(qreal zoom);
    qreal zoom() const { return _zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage _image;
    bool _crop;
    qreal _zoom = 1.0;
    QPointF _pan;
    QPointF _dragFrom;
    QWidget *_placeholder = nullptr;
};

// The photo card of a cook-log entry: its photos as a strip of tiles, "Add
// photo" through the source sheet, the viewer with deletion, and the failure
// of the last photo action. It shows the view model's state only.
class CookPhotoGalleryCard : public QWidget
{
    Q_OBJECT
public:
    CookPhotoGalleryCard(CookLogDetailViewModel *viewModel, QWidget *parent = nullptr);

    // Rebuilds from the view model.
    void refresh();

private:
    void chooseSource();
    void showPhoto(int index);

    CookLogDetailViewModel *_viewModel;
    QLabel *_count = nullptr;
    QWidget *_empty = nullptr;
    QScrollArea *_strip = nullptr;
    QHBoxLayout *_tiles = nullptr;
    QPushButton *_add = nullptr;
    QLabel *_failure = nullptr;
    QString _shownKeys;
};
