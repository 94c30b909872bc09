/*
 * Makes a label that assistive technology meets as a heading. The first title built installs a
 * factory for the whole application, which answers for SectionTitle objects and gives their
 * current text as the name.
 */
#include "ui/recipe_detail/widgets/section_title.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            return static_cast<QLabel *>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *headingFactory(const QString &, QObject *object)
{
    if (auto *title = qobject_cast<SectionTitle *>(object)) {
        return new HeadingAccessible(title);
    }
    // Null tells Qt to go on to the other factories.
    return nullptr;
}

} // namespace

SectionTitle::SectionTitle(const QString &text, TextStyle style, QWidget *parent)
    : QLabel(parent)
{
    // The static initialiser runs once, so later titles do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(this, style);
    setText(text);
}
