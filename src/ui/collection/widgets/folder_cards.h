#pragma once

#include "domain/models/recipe_collection.h"
#include "ui/core/widgets/clickable_widget.h"

class QLabel;
class CollectionPictogram;
class ProgressAnimation;

// A folder of the collection screen's strip: the folder's pictogram, its
// display name (bold, at most two lines) and "<n> recipes". Selected: primary
// container fill and a primary border; else surface container and an
// outline-variant border; changes animate over 180 ms. Read as a button with
// its selected state, labelled "<name>, <n> recipes".
class FolderCard : public ClickableWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 168;
    static constexpr int cardHeight = 150;

    FolderCard(const RecipeCollection &collection, bool selected, QWidget *parent = nullptr);

    const RecipeCollection &collection() const { return _collection; }
    void setCollection(const RecipeCollection &collection);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QString displayName() const;
    QString countText() const;

protected:
    void activate() override {}
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    RecipeCollection _collection;
    CollectionPictogram *_pictogram = nullptr;
    QLabel *_name = nullptr;
    QLabel *_count = nullptr;
    ProgressAnimation *_selection = nullptr;
};

// The strip's last tile: the experiments pictogram over "New folder", with a
// primary border.
class CreateFolderCard : public ClickableWidget
{
    Q_OBJECT
public:
    explicit CreateFolderCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *_label = nullptr;
};
