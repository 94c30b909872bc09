#pragma once

#include "domain/models/app_locale.h"
#include "domain/models/recipe_detail.h"

#include "ui/core/themes/app_theme.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The guidance the content package attaches to a recipe, as the detail screen
// shows it: the tools, the Grill Coach tips and the draft notice. Every view
// is built from the recipe for one interface locale and the theme in force;
// the screen builds them again when either changes.

// "Hands-off window: 10 min" or "Hands-off window: 10–15 min".
QString quietWindowLabel(const RecipeCoachWindow &window);
// "Required", "Recommended", "Alternative".
QString equipmentRequirementLabel(RecipeEquipmentRequirement requirement);

// "Tools for this cook": one card per equipment item, in stored order.
QWidget *createEquipmentGuidanceSection(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent);
// "Grill Coach": one tip card per coach tip, in stored order.
QWidget *createRecipeCoachSection(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent);
// The note that the tools and tips are an editorial draft.
QWidget *createGuidanceDraftNotice(QWidget *parent);

// A plain-text, wrapping, selectable label in a style of the type scale.
QLabel *createContentLabel(const QString &text, TextStyle style, QWidget *parent);
// A font of the type scale with another weight and letter spacing.
QFont styledFont(TextStyle style, QFont::Weight weight, qreal letterSpacing = 0);
// Gives a label that font (and `color`, when valid) through a style sheet of
// its own, in place of its text style.
void setLabelFont(QLabel *label, TextStyle style, QFont::Weight weight, qreal letterSpacing = 0,
                  const QColor &color = QColor());
