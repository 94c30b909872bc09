#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The kind of cooker, stored by its value name ("charcoal", "pelletSmoker" …).
enum class GrillType { Charcoal, Gas, Kamado, PelletSmoker, OffsetSmoker, Electric, Plancha, PizzaOven, OpenFire, Other };

inline constexpr std::array<GrillType, 10> allGrillTypes = {
    GrillType::Charcoal, GrillType::Gas,      GrillType::Kamado,    GrillType::PelletSmoker, GrillType::OffsetSmoker,
    GrillType::Electric, GrillType::Plancha,  GrillType::PizzaOven, GrillType::OpenFire,     GrillType::Other};

QString grillTypeName(GrillType type);
std::optional<GrillType> grillTypeFromName(const QString &name);

// One of the user's own grills on this device. A plain value: the grill
// profile store validates it when it is saved.
class GrillProfile
{
public:
    GrillProfile(QString grillId, QString name, GrillType type, int cookingZones, bool isPrimary, QDateTime updatedAt)
        : _grillId(std::move(grillId))
        , _name(std::move(name))
        , _type(type)
        , _cookingZones(cookingZones)
        , _isPrimary(isPrimary)
        , _updatedAt(std::move(updatedAt))
    {
    }

    const QString &grillId() const { return _grillId; }
    const QString &name() const { return _name; }
    GrillType type() const { return _type; }
    int cookingZones() const { return _cookingZones; }
    bool isPrimary() const { return _isPrimary; }
    const QDateTime &updatedAt() const { return _updatedAt; }

    bool operator==(const GrillProfile &other) const = default;

private:
    QString _grillId;
    QString _name;
    GrillType _type;
    int _cookingZones;
    bool _isPrimary;
    QDateTime _updatedAt;
};
