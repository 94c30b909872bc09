#pragma once

#include "ui/cook_log/view_models/cook_log_detail_view_model.h"

#include <QString>
#include <QWidget>

class CookPhotoGalleryCard;
class CookRatingFlames;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The page of "/planner/logs/:logId": one finished cook with its times, its
// snapshot, the reflection with its editor, the heat curves, the photos, the
// preserved steps, the link to the current recipe and the entry's deletion.
// It builds its own CookLogDetailViewModel ("cook-log-detail-" and the id)
// and loads at once.
class CookLogDetailScreen : public QWidget
{
    Q_OBJECT
public:
    CookLogDetailScreen(const QString &logId, CookLogDetailDependencies dependencies, QWidget *parent = nullptr);
    ~CookLogDetailScreen() override;

    CookLogDetailViewModel *viewModel() const { return _viewModel; }

private:
    QWidget *messagePage(const QString &key, const QString &title, const QString &text, const QString &button);
    void showViewModel();
    void rebuildContent();
    void refreshContent();
    void goToPlanner();
    void editReflection();
    void confirmDelete();

    CookLogDetailViewModel *_viewModel;
    QLabel *_title = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_notFound = nullptr;
    QWidget *_error = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    // Parts of the content that follow the view model without a rebuild.
    CookPhotoGalleryCard *_gallery = nullptr;
    QPushButton *_delete = nullptr;
    QLabel *_deleteFailed = nullptr;
    QLabel *_reflectionFailed = nullptr;
    bool _deleteFailedShown = false;
    QString _builtFor;
};
