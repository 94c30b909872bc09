#pragma once

#include "domain/models/recipe_guidance.h"
#include "ui/core/widgets/pictogram.h"

#include <QColor>

#include <optional>

// The pictogram of an equipment kind or a coach tip kind: a rounded tile with
// an open ring, a small ember and the kind's symbol, drawn from vector
// primitives in the theme's colours. Assistive technology sees one image
// named by its label. With both an equipment icon and a tip kind, the
// equipment symbol is drawn.
class RecipeGuidanceMark : public Pictogram
{
    Q_OBJECT
public:
    // The three colours of a mark.
    struct Colors
    {
        QColor line;   // primary
        QColor accent; // tertiary, else secondary
        QColor tile;   // primary container, else primary

        bool operator==(const Colors &other) const = default;
    };

    RecipeGuidanceMark(std::optional<RecipeEquipmentIcon> equipmentIcon, std::optional<RecipeCoachTipKind> tipKind,
                       const QString &semanticLabel, int size, QWidget *parent = nullptr);

    std::optional<RecipeEquipmentIcon> equipmentIcon() const { return _equipmentIcon; }
    std::optional<RecipeCoachTipKind> tipKind() const { return _tipKind; }
    const Colors &colors() const { return _colors; }

    void setSemanticLabel(const QString &label);

    // The colours of the theme in force.
    static Colors themeColors();

    // Paints a mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, std::optional<RecipeEquipmentIcon> equipmentIcon,
                          std::optional<RecipeCoachTipKind> tipKind, const Colors &colors);

    // How often the picture was drawn (a palette change with the same colours
    // draws nothing new).
    int paintCount() const { return _paintCount; }

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    std::optional<RecipeEquipmentIcon> _equipmentIcon;
    std::optional<RecipeCoachTipKind> _tipKind;
    Colors _colors;
    mutable int _paintCount = 0;
};

// The name of a coach tip kind: "Rest", "Safety" …
QString coachTipKindLabel(RecipeCoachTipKind kind);
