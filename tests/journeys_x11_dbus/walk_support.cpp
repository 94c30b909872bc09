#include "walk_support.h"

#include <QWidget>

namespace walk {

Place placeOf(const QWidget *control)
{
    const QWidget *window = control->window();
    Place place;
    place.rect = QRect(control->mapTo(window, QPoint(0, 0)), control->size());
    place.shown = place.rect & window->rect();
    for (const QWidget *parent = control->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        place.shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    }
    return place;
}

QString describeStop(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
           + QStringLiteral(" '") + widget->accessibleName() + QLatin1Char('\'');
}

void PrintTo(const WalkSetting &setting, std::ostream *out)
{
    *out << setting.language << " at " << setting.width;
}

std::string settingName(const ::testing::TestParamInfo<WalkSetting> &info)
{
    return std::string(info.param.language) + "_" + std::to_string(info.param.width);
}

#if defined(__SANITIZE_ADDRESS__)
#define PYRELLO_WALK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PYRELLO_WALK_SANITIZED 1
#endif
#endif

std::vector<WalkSetting> walkSettings()
{
#if defined(PYRELLO_WALK_SANITIZED)
    return {{"en", 700}};
#else
    return {{"en", 1280}, {"en", 700}, {"hu", 1280}, {"hu", 700}};
#endif
}

} // namespace walk
