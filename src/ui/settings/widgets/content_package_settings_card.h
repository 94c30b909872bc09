#pragma once

#include "ui/core/widgets/card_frame.h"

#include <QPointer>
#include <QVector>

class QGridLayout;
class QVBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class ContentPackageViewModel;
class MetadataField;
class SelectableValueText;

// The settings card that shows the installed recipe content package: its id,
// content schema, chapter and recipe counts, source locale, review status and
// the catalog file's SHA-256, as the view model reads them; a failure offers
// "Retry". Keys: "content-package-loading", "content-package-error" (with
// "content-package-retry") and "content-package-loaded".
class ContentPackageSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    // Two fields per line from this width of the card's content on.
    static constexpr int twoColumnWidth = 520;

    explicit ContentPackageSettingsCard(ContentPackageViewModel *viewModel, QWidget *parent = nullptr);
    ~ContentPackageSettingsCard() override;

    // The fields shown, in order (seven once loaded).
    const QVector<MetadataField *> &fields() const { return _fields; }
    int fieldColumns() const { return _columns; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showViewModel();
    void makeLoadingView();
    void makeErrorView();
    void retranslateErrorView();
    void retranslate();
    void arrangeFields();
    void updateRetryIcon();

    QPointer<ContentPackageViewModel> _viewModel;
    QVBoxLayout *_column = nullptr;
    QLabel *_title = nullptr;
    QLabel *_description = nullptr;
    QWidget *_loading = nullptr;
    QLabel *_loadingText = nullptr;
    QWidget *_error = nullptr;
    QLabel *_errorText = nullptr;
    QPushButton *_retry = nullptr;
    QWidget *_loaded = nullptr;
    QGridLayout *_grid = nullptr;
    QVector<MetadataField *> _fields;
    int _columns = 0;
};

// One labelled value of the card: the label and the value as selectable text
// across the field's width; the digest in a monospaced font, wrapping anywhere.
class MetadataField : public QWidget
{
    Q_OBJECT
public:
    MetadataField(bool monospace, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    bool isMonospace() const { return _monospace; }
    void setLabel(const QString &label);
    void setValue(const QString &value);

    SelectableValueText *valueView() const { return _value; }

private:
    bool _monospace = false;
    QLabel *_label = nullptr;
    SelectableValueText *_value = nullptr;
};
