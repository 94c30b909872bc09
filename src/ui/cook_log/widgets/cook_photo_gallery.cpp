/*
 * Draws the photos of one cook and runs the dialogs around them. refresh() copies the view model's
 * state into the card and rebuilds the tiles when the list of photos has changed. A click on a
 * tile opens the viewer, and the add button opens the source sheet; both run as detached
 * coroutines that hold the card through a QPointer, because it can be destroyed while a dialog is
 * open. Their results come back through the view model, so the card changes at the next refresh().
 */
#include "ui/cook_log/widgets/cook_photo_gallery.h"

#include "core/async.h"
#include "core/settle.h"
#include "l10n/app_localizations.h"
#include "ui/cook_log/texts/cook_log_texts.h"
#include "ui/cook_log/widgets/cook_log_dialog_parts.h"
#include "ui/cook_log/view_models/cook_log_detail_view_model.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/cook_log_marks.h"
#include "ui/core/widgets/modal_overlay.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace t = texts::cook_log;

namespace {

constexpr int stripHeight = 146;
// Also sets the decode size in LocalPhoto: tiles are read at about twice this width, 368 pixels.
constexpr int tileWidth = 184;

// The switch has no default label, so a compiler can warn when a new failure is added. Storage
// leaves the switch and shares the last return with any value outside the enum.
QString failureText(CookLogPhotoActionFailure failure)
{
    switch (failure) {
    case CookLogPhotoActionFailure::Limit:
        return localized(t::photoLimit);
    case CookLogPhotoActionFailure::TooLarge:
        return localized(t::photoTooLarge);
    case CookLogPhotoActionFailure::Unsupported:
        return localized(t::photoUnsupported);
    case CookLogPhotoActionFailure::Storage:
        break;
    }
    return localized(t::photoStorage);
}

} // namespace

LocalPhoto::LocalPhoto(const std::optional<QString> &path, bool cropToFill, QWidget *parent)
    : QWidget(parent)
    , _crop(cropToFill)
{
    if (path && QFileInfo::exists(*path)) {
        QImageReader reader(*path);
        // Applies the orientation stored in the file, so that a photo taken with the camera turned
        // stands upright.
        reader.setAutoTransform(true);
        if (cropToFill) {
            // A tile needs no more than a few hundred pixels.
            const QSize full = reader.size();
            // The scaled size covers a 368 x 368 square: a 4000 x 3000 photo is read at 490 x 368.
            // As the square has equal sides, the result is large enough even if the orientation
            // step swaps width and height. A file whose size cannot be told in advance is read in
            // full.
            if (full.isValid() && full.width() > 2 * tileWidth) {
                reader.setScaledSize(full.scaled(2 * tileWidth, 2 * tileWidth, Qt::KeepAspectRatioByExpanding));
            }
        }
        _image = reader.read();
    }
    // A missing path, a missing file and a failed read all leave the image null, so this one test
    // covers them.
    if (_image.isNull()) {
        auto *layout = new QVBoxLayout(this);
        _placeholder = new CookPhotoMark(54, true, this);
        _placeholder->setObjectName(QStringLiteral("cook-log-photo-placeholder"));
        layout->addWidget(_placeholder, 0, Qt::AlignCenter);
    }
}

void LocalPhoto::setZoom(qreal zoom)
{
    // The clamp yields exactly 1.0 at the lower end, which makes the comparison below reliable. At
    // that zoom the whole picture fits, so the pan is dropped and the picture is centred again.
    _zoom = std::clamp(zoom, 1.0, 8.0);
    if (_zoom == 1.0) {
        _pan = {};
    }
    update();
}

void LocalPhoto::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(rect(), appTheme().colors.surfaceContainer);
    if (_image.isNull()) {
        return;
    }
    const QSizeF area = size();
    // Scales to the widget first, then by the zoom, and centres the result before adding the pan.
    // A 4000 x 3000 photo in a 640 x 560 viewer becomes 640 x 480 with its top at 40; at zoom 1.25
    // it is 800 x 600 and starts at (-80, -20), with the overflow clipped.
    QSizeF shown = QSizeF(_image.size()).scaled(area, _crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    shown *= _zoom;
    const QPointF origin((area.width() - shown.width()) / 2 + _pan.x(), (area.height() - shown.height()) / 2 + _pan.y());
    painter.drawImage(QRectF(origin, shown), _image);
}

void LocalPhoto::wheelEvent(QWheelEvent *event)
{
    // Tiles and placeholders do not zoom; the base class ignores the event, which passes it on to
    // the parent widget.
    if (_crop || _image.isNull()) {
        QWidget::wheelEvent(event);
        return;
    }
    // The two factors are reciprocal, so one step in and one step out cancel each other. Nine
    // steps in from 1 give about 7.5; the tenth would give 9.3 and is held at 8.
    setZoom(_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
}

void LocalPhoto::mousePressEvent(QMouseEvent *event)
{
    _dragFrom = event->position();
    QWidget::mousePressEvent(event);
}

void LocalPhoto::mouseMoveEvent(QMouseEvent *event)
{
    if (!_crop && _zoom > 1.0 && (event->buttons() & Qt::LeftButton)) {
        // Adds the distance since the last event and then moves the starting point along. A drag
        // from x = 100 to 110 and on to 125 adds 10 and then 15, which makes 25 in all.
        _pan += event->position() - _dragFrom;
        _dragFrom = event->position();
        update();
    }
}

// Builds the fixed parts once; refresh() fills in what varies. The constructor does not connect to
// the view model's changed(), so the owner has to call refresh() after a change. The view model is
// held as a plain pointer and must outlive the card's use of it.
CookPhotoGalleryCard::CookPhotoGalleryCard(CookLogDetailViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("cook-log-photos"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardFrame(CardFrame::Variant::Outlined, this);
    card->setPadding(16);
    outer->addWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new CookPhotoMark(42, false, card));
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(cookLogText(localized(t::photosTitle), TextStyle::TitleMedium, card));
    _count = cookLogText(QString(), TextStyle::BodySmall, card);
    _count->setObjectName(QStringLiteral("cook-log-photo-count"));
    setTextTone(_count, TextTone::Variant);
    titles->addWidget(_count);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(cookLogText(localized(t::photosText), TextStyle::BodyMedium, card));

    _empty = new CardFrame(CardFrame::Variant::Filled, card);
    _empty->setObjectName(QStringLiteral("cook-log-photos-empty"));
    auto *emptyRow = new QHBoxLayout(_empty);
    emptyRow->setSpacing(12);
    emptyRow->addWidget(new CookPhotoMark(36, true, _empty));
    emptyRow->addWidget(cookLogText(localized(t::noPhotos), TextStyle::BodyMedium, _empty), 1);
    layout->addWidget(_empty);

    _strip = new QScrollArea(card);
    _strip->setObjectName(QStringLiteral("cook-log-photo-strip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setWidgetResizable(true);
    _strip->setFixedHeight(stripHeight + 16);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *tiles = new QWidget(_strip);
    tiles->setAutoFillBackground(false);
    _tiles = new QHBoxLayout(tiles);
    _tiles->setContentsMargins(0, 0, 0, 0);
    _tiles->setSpacing(10);
    _strip->setWidget(tiles);
    _strip->viewport()->setAutoFillBackground(false);
    layout->addWidget(_strip);

    _add = new QPushButton(localized(t::addPhoto), card);
    _add->setObjectName(QStringLiteral("cook-log-add-photo"));
    _add->setProperty("buttonStyle", QStringLiteral("outlined"));
    connect(_add, &QPushButton::clicked, this, &CookPhotoGalleryCard::chooseSource);
    layout->addWidget(_add, 0, Qt::AlignLeft);

    _failure = cookLogText(QString(), TextStyle::BodyMedium, card);
    _failure->setObjectName(QStringLiteral("cook-log-photo-failure"));
    setTextTone(_failure, TextTone::Error);
    layout->addWidget(_failure);
    // Has to come last, because refresh() uses the widgets made above without checking them.
    refresh();
}

void CookPhotoGalleryCard::refresh()
{
    const auto &photos = _viewModel->photos();
    const int count = int(photos.size());
    _count->setText(localized(t::photoCount).arg(count));
    _empty->setVisible(count == 0);
    _strip->setVisible(count > 0);
    // The ids joined in order, such as "a/b/", stand for the tiles on show. While they stay the
    // same the tiles are kept, which saves decoding each picture again on changes that concern
    // only the busy flag or a failure.
    QString keys;
    for (const CookLogPhoto &photo : photos) {
        keys += photo.photoId() + QLatin1Char('/');
    }
    if (keys != _shownKeys) {
        _shownKeys = keys;
        while (QLayoutItem *item = _tiles->takeAt(0)) {
            // takeAt() hands over the layout item alone, so its widget is deleted separately. The
            // trailing stretch has no widget, and deleting null does nothing.
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < count; ++i) {
            auto *tile = new ClickableWidget(_strip->widget());
            tile->setObjectName(QStringLiteral("cook-log-photo-") + photos[std::size_t(i)].photoId());
            tile->setAccessibleName(localized(t::photoLabel).arg(i + 1).arg(count));
            tile->setFixedSize(tileWidth, stripHeight);
            auto *tileLayout = new QVBoxLayout(tile);
            tileLayout->setContentsMargins(0, 0, 0, 0);
            auto *picture = new LocalPhoto(_viewModel->resolvePhotoPath(photos[std::size_t(i)]), true, tile);
            // Lets the mouse through to the tile below, which turns the press into a click.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            tileLayout->addWidget(picture);
            // The index stays right as long as the ids and their order do, since a change in
            // either rebuilds the tiles.
            connect(tile, &ClickableWidget::clicked, this, [this, i] { showPhoto(i); });
            _tiles->addWidget(tile);
        }
        _tiles->addStretch(1);
    }
    showButtonBusy(_add, _viewModel->isPhotoBusy(), localized(t::addPhoto));
    // Must follow showButtonBusy(), which enables the button whenever it is not busy. With 6
    // photos and nothing running, this line is what keeps it disabled.
    _add->setEnabled(!_viewModel->isPhotoBusy() && count < CookLogDetailViewModel::photoLimit);
    const auto failure = _viewModel->photoFailure();
    _failure->setVisible(failure.has_value());
    // Raises the alert only when the text changes; otherwise a screen reader could be told of the
    // same failure on each refresh.
    if (failure && _failure->text() != failureText(*failure)) {
        _failure->setText(failureText(*failure));
        QAccessibleEvent alert(_failure, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void CookPhotoGalleryCard::chooseSource()
{
    // The lambda captures nothing on purpose: the closure ends with chooseSource(), while the
    // coroutine goes on. Parameters are copied into the coroutine's frame and stay valid.
    const auto run = [](QPointer<CookPhotoGalleryCard> self) -> QCoro::Task<> {
        AwaitedDialog sheet(new ModalOverlay(self, ModalOverlay::Placement::BottomSheet, 560));
        sheet->bodyLayout()->addWidget(cookLogText(localized(t::sourceTitle), TextStyle::TitleLarge, sheet->body()));
        sheet->bodyLayout()->addWidget(cookLogText(localized(t::sourceText), TextStyle::BodyMedium, sheet->body()));
        auto *choice = new ClickableWidget(sheet->body());
        choice->setObjectName(QStringLiteral("cook-log-source-file"));
        choice->setAccessibleName(localized(t::sourceFile) + QStringLiteral(". ") + localized(t::sourceFileText));
        choice->setMinimumHeight(76);
        auto *row = new QHBoxLayout(choice);
        row->addWidget(new CookPhotoMark(44, false, choice));
        auto *texts = new QVBoxLayout();
        texts->addWidget(cookLogText(localized(t::sourceFile), TextStyle::TitleMedium, choice));
        texts->addWidget(cookLogText(localized(t::sourceFileText), TextStyle::BodySmall, choice));
        row->addLayout(texts, 1);
        sheet->bodyLayout()->addWidget(choice);
        QObject::connect(choice, &ClickableWidget::clicked, sheet.get(), &QDialog::accept);
        auto choosing = co_await settle(self, sheet.open());
        // gone() is tested first, because the code below uses the card.
        if (choosing.gone() || choosing.take() != QDialog::Accepted) {
            co_return; // the screen has gone, or dismissed
        }
        auto adding = self->_viewModel->addPhoto(CookLogPhotoSource::File);
        // The result is not needed: a failure reaches the card through photoFailure(). Nothing
        // touches the card after this wait, so it may be destroyed in the meantime.
        co_await std::move(adding);
    };
    detach(run(this), [](std::exception_ptr) {});
}

void CookPhotoGalleryCard::showPhoto(int index)
{
    // As in chooseSource(), state travels as parameters and not as captures. The photo is a copy,
    // because the view model can replace its list while the viewer is open.
    const auto run = [](QPointer<CookPhotoGalleryCard> self, CookLogPhoto photo, QString label) -> QCoro::Task<> {
        AwaitedDialog owner(new ModalOverlay(self, ModalOverlay::Placement::Centered, 920));
        // A guarded pointer for the deletion started below, which can still be waiting when the
        // viewer is closed or destroyed.
        const QPointer<ModalOverlay> viewer(owner.get());
        viewer->setObjectName(QStringLiteral("cook-log-photo-viewer"));
        viewer->setAccessibleName(label);
        auto *picture = new LocalPhoto(self->_viewModel->resolvePhotoPath(photo), false, viewer->body());
        picture->setObjectName(QStringLiteral("cook-log-photo-view"));
        picture->setMinimumSize(480, 480);
        picture->setMaximumHeight(560);
        picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        viewer->bodyLayout()->addWidget(picture, 1);
        auto *row = new QHBoxLayout();
        auto *remove = new QPushButton(localized(t::deletePhoto), viewer->body());
        remove->setObjectName(QStringLiteral("cook-log-delete-photo"));
        remove->setProperty("buttonStyle", QStringLiteral("outlined"));
        remove->setEnabled(!self->_viewModel->deletingPhotoId());
        auto *close = new QPushButton(localized(t::close), viewer->body());
        close->setProperty("buttonStyle", QStringLiteral("text"));
        close->setDefault(true);
        row->addWidget(remove);
        row->addStretch(1);
        row->addWidget(close);
        viewer->bodyLayout()->addLayout(row);
        QObject::connect(close, &QPushButton::clicked, viewer, &QDialog::reject);
        // With the viewer as context, the connection ends when the viewer is destroyed.
        QObject::connect(remove, &QPushButton::clicked, viewer, [self, viewer, photo] {
            const auto ask = [](QPointer<CookPhotoGalleryCard> card, QPointer<ModalOverlay> shown,
                                QString photoId) -> QCoro::Task<> {
                // This wait is tied to the card, whose view model is used next; the wait for the
                // deletion is tied to the viewer, which is closed after it.
                auto asking =
                    co_await settle(card, confirmCookLogDeletion(shown.data(), localized(t::confirmDeletePhotoTitle),
                                                                 localized(t::confirmDeletePhotoText),
                                                                 localized(t::deletePhotoPermanently),
                                                                 QStringLiteral("cook-log-confirm-delete-photo")));
                if (asking.gone() || !asking.take()) {
                    co_return;
                }
                // The viewer closes once its photo is deleted.
                auto deleting = co_await settle(shown, card->_viewModel->deletePhoto(photoId));
                // A failed deletion leaves the viewer open with the photo still shown.
                if (deleting.gone() || !deleting.take()) {
                    co_return;
                }
                shown->accept();
            };
            detach(ask(self, viewer, photo.photoId()), [](std::exception_ptr) {});
        });
        co_await owner.open();
    };
    const auto &photos = _viewModel->photos();
    // Guards against a tile clicked after the list has become shorter but before refresh() has
    // rebuilt the strip.
    if (index < 0 || index >= int(photos.size())) {
        return;
    }
    detach(run(this, photos[std::size_t(index)], localized(t::photoLabel).arg(index + 1).arg(photos.size())),
           [](std::exception_ptr) {});
}
