#pragma once

// The food illustrations. Every function draws one item centred on the origin,
// lying along the x axis, at its natural size for a 1200 × 800 picture; the
// scene places it with the painter's transform. Seen from above, lit from the
// upper left, except the burger and the jars, which stand up in side view.

#include "art_kit.h"

#include <QColor>
#include <QPainter>

namespace art {

// ---- meat ----
struct CutLook
{
    QColor crust;        // seared surface
    QColor crustDark;    // edges and deep char
    QColor fat;          // fat cap (alpha 0 for none)
    bool bone = false;   // a rib bone along the side (chops)
    double width = 420;
    double height = 290;
    QColor inside{0, 0, 0, 0};   // when set, the right end is cut into slices showing this colour
};
CutLook beefCut();
CutLook porkCut();
void steak(QPainter &p, Rng &rng, const CutLook &look);

struct SliceLook
{
    QColor crust;        // outer bark or sear
    QColor ring;         // just under the crust (smoke ring, grey band)
    QColor inside;       // the centre of the slice
    QColor fat;          // marbling lines (alpha 0 for none)
    int slices = 7;
    double length = 250; // of one slice
    double thickness = 58;
};
SliceLook mediumRareBeef();
SliceLook brisketSlices();
SliceLook porkLoinSlices();
SliceLook duckSlices();
SliceLook turkeySlices();
void slicedMeat(QPainter &p, Rng &rng, const SliceLook &look);

void ribs(QPainter &p, Rng &rng, const QColor &glaze, int bones = 7);
void pulledPork(QPainter &p, Rng &rng);

struct SausageLook
{
    QColor base;
    QColor dark;
    double length = 320;
    double thickness = 58;
    double curve = 0.12;   // bend as a fraction of the length
};
SausageLook paprikaSausage();
SausageLook paleSausage();
void sausage(QPainter &p, Rng &rng, const SausageLook &look);

struct BurgerLook
{
    bool cheese = true;
    bool bacon = false;
    bool tomato = true;
    bool onion = false;
    bool doublePatty = false;
    bool seeds = true;
    QColor patty{0x5B, 0x2C, 0x17};
    QColor bun{0xD6, 0x8C, 0x3A};
};
// Side view, standing on its bottom bun; about 340 wide and 320 tall.
void burger(QPainter &p, Rng &rng, const BurgerLook &look);
void bacon(QPainter &p, Rng &rng, double length);

// ---- poultry and seafood ----
struct SkinLook
{
    QColor base;     // golden skin
    QColor dark;     // browned edges
    QColor glaze;    // sauce sheen (alpha 0 for none)
};
SkinLook goldenSkin();
SkinLook paprikaSkin();
SkinLook stickyGlaze();
void drumstick(QPainter &p, Rng &rng, const SkinLook &look, double length = 260);
void chickenBreast(QPainter &p, Rng &rng, const SkinLook &look, double length = 300);
void chickenThigh(QPainter &p, Rng &rng, const SkinLook &look, double size = 170);
void wholeChicken(QPainter &p, Rng &rng, const SkinLook &look, bool spatchcock);
void wing(QPainter &p, Rng &rng, const SkinLook &look, double length = 160);

struct FishLook
{
    QColor back;
    QColor belly;
    bool spots = false;     // trout
    double length = 460;
    double height = 150;
};
FishLook troutLook();
FishLook seaBreamLook();
FishLook mackerelLook();
void wholeFish(QPainter &p, Rng &rng, const FishLook &look);
void fishFillet(QPainter &p, Rng &rng, bool salmon, double length = 320);
void fishSteak(QPainter &p, Rng &rng, double size = 200);
void shrimp(QPainter &p, Rng &rng, double size = 90);
void squid(QPainter &p, Rng &rng, double length = 230);
void mussel(QPainter &p, Rng &rng, double size = 90, bool open = true);

// ---- vegetables and fruit ----
void bellPepper(QPainter &p, Rng &rng, const QColor &color, double size = 150);
void pepperStrip(QPainter &p, Rng &rng, const QColor &color, double length = 200);
void corn(QPainter &p, Rng &rng, double length = 330, bool husk = true);
void zucchiniStrip(QPainter &p, Rng &rng, double length = 280, bool aubergine = false);
void zucchiniRound(QPainter &p, Rng &rng, double size = 70);
void mushroom(QPainter &p, Rng &rng, double size = 90);
void tomato(QPainter &p, Rng &rng, double size = 46, bool halved = false);
void onionSlice(QPainter &p, Rng &rng, double size = 110, bool red = true);
void potatoHalf(QPainter &p, Rng &rng, double size = 100);
void halloumi(QPainter &p, Rng &rng, double length = 180);
void asparagus(QPainter &p, Rng &rng, double length = 260);
void peachHalf(QPainter &p, Rng &rng, double size = 150, bool plum = false);
void watermelonWedge(QPainter &p, Rng &rng, double size = 260);
void cabbageSteak(QPainter &p, Rng &rng, double size = 230);
void cucumberSlice(QPainter &p, Rng &rng, double size = 60);
void pineappleRing(QPainter &p, Rng &rng, double size = 170);
void bananaSplit(QPainter &p, Rng &rng, double length = 330);
void appleRing(QPainter &p, Rng &rng, double size = 120, bool pear = false);
void iceCream(QPainter &p, Rng &rng, double size = 110, const QColor &color = QColor(0xFB, 0xF1, 0xDC));
void marshmallow(QPainter &p, Rng &rng, double size = 50);
void berries(QPainter &p, Rng &rng, int count, double spread);
void bread(QPainter &p, Rng &rng, double length = 260);
void flatbread(QPainter &p, Rng &rng, double size = 300);

// ---- skewers ----
enum class SkewerKind { Meat, Chicken, Shrimp, Vegetable, Fruit, LiverBacon, Kofta, Bacon };
// A wooden skewer along x, about `length` long, loaded with pieces.
void skewer(QPainter &p, Rng &rng, SkewerKind kind, double length = 520);

// ---- table: bowls, spices, fire ----
struct SauceLook
{
    QColor sauce;
    QColor fleck;          // herbs or chili in it (alpha 0 for none)
    bool chunky = false;
    QColor bowl{0xF4, 0xEE, 0xE4};
};
SauceLook bbqSauce();
SauceLook chimichurri();
SauceLook garlicDip();
SauceLook mustardSauce();
SauceLook tomatoSalsa();
SauceLook cherrySauce();
SauceLook honeyGlaze();
SauceLook guacamole();
SauceLook oilMarinade();
void sauceBowl(QPainter &p, Rng &rng, const SauceLook &look, double size = 200);
void spiceBowl(QPainter &p, Rng &rng, const QColor &spice, bool grains, double size = 110);
void spiceJar(QPainter &p, Rng &rng, const QColor &spice, double height = 180);
void embers(QPainter &p, Rng &rng, double width, double height);
void charcoal(QPainter &p, Rng &rng, double size, double glow);

// ---- garnish ----
void rosemary(QPainter &p, Rng &rng, double length = 200);
void thyme(QPainter &p, Rng &rng, double length = 150);
void parsleyLeaf(QPainter &p, Rng &rng, double size = 46);
void basilLeaf(QPainter &p, Rng &rng, double size = 50);
void lemonHalf(QPainter &p, Rng &rng, double size = 110, bool lime = false);
void lemonWedge(QPainter &p, Rng &rng, double size = 100, bool lime = false);
void lemonSlice(QPainter &p, Rng &rng, double size = 80);
void chiliPepper(QPainter &p, Rng &rng, double length = 120, const QColor &color = QColor(0xC9, 0x2A, 0x1E));
void garlicBulb(QPainter &p, Rng &rng, double size = 80);
void garlicClove(QPainter &p, Rng &rng, double size = 40);
void peppercorns(QPainter &p, Rng &rng, int count, double spread);
void saltFlakes(QPainter &p, Rng &rng, int count, double spread);
void bayLeaf(QPainter &p, Rng &rng, double size = 80);
void cinnamonStick(QPainter &p, Rng &rng, double length = 150);
void mintLeaf(QPainter &p, Rng &rng, double size = 40);
void dill(QPainter &p, Rng &rng, double length = 140);

} // namespace art
