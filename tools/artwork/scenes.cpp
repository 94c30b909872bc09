/*
 * Paints food pictures from code, choosing what to show from Hungarian words in a recipe's title,
 * subtitle and ingredients. The text first becomes a Dish, the Dish becomes a Composition of
 * placed items that each carry a deferred drawing function, and render() then paints those items
 * with shadows over a surface or a bed of embers. One Rng seeded from a key runs through all these
 * steps by reference, so adding, removing or moving a draw changes every later choice for the same
 * key. The order of the steps matters too: the food is enlarged before garnish is scattered,
 * because the garnish looks for gaps around the final sizes. The hero picture skips the text and
 * fills its Composition by hand, but goes through the same render().
 */
#include "scenes.h"

#include "art_kit.h"
#include "food.h"
#include "food_kit.h"
#include "palette.h"
#include "shapes.h"
#include "surfaces.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace art {

namespace {

// Layouts are written in a 1200 by 800 space whose middle is (600, 400). The painter is scaled to
// the output, so an image 600 pixels wide has a factor of 0.5 and positions never need to change
// with image size.
constexpr double kDesignWidth = 1200;
constexpr double kDesignHeight = 800;

// The values index the name table in subjectName() directly, so a new subject needs a name at the
// same position there. It also needs a case in addDish(), which has no default and would otherwise
// place nothing for it.
enum class Subject {
    Steak, SlicedBeef, PorkChop, PorkLoin, Lamb, Ribs, Brisket, PulledPork, Burger, Sausage, PaleSausage,
    Skewer, Drumstick, TurkeyLeg, Thigh, Breast, WholeChicken, Spatchcock, Wings, Duck, TurkeyBreast,
    WholeFish, Salmon, WhiteFish, FishSteak, Shrimp, Squid, Mussels,
    Peppers, Corn, Zucchini, Aubergine, Mushrooms, Potatoes, Halloumi, Asparagus, Tomatoes, Onions, VegMedley,
    Bread, Flatbread, Sauce, Butter, Marinade, Spices, Embers,
    Peach, Pineapple, Banana, Apple, Pear, Marshmallow, FruitSkewer, Berries,
    Plum, Watermelon, Cabbage, Salad, BaconRoast, MixedGrill, Knuckle,
};

// Looks the name up by the enum's numeric value. Entries must stay in the order of Subject:
// inserting one in only one of the two lists shifts every name after it, and a missing last name
// would make the lookup read past the array.
const char *subjectName(Subject s)
{
    static const char *names[] = {
        "steak", "sliced beef", "pork chop", "pork loin", "lamb", "ribs", "brisket", "pulled pork", "burger",
        "sausage", "pale sausage", "skewer", "drumstick", "turkey leg", "thigh", "breast", "whole chicken",
        "spatchcock", "wings", "duck", "turkey breast", "whole fish", "salmon", "white fish", "fish steak", "shrimp",
        "squid", "mussels", "peppers", "corn", "zucchini", "aubergine", "mushrooms", "potatoes", "halloumi",
        "asparagus", "tomatoes", "onions", "vegetables", "bread", "flatbread", "sauce", "butter", "marinade",
        "spices", "embers", "peach", "pineapple", "banana", "apple", "pear", "marshmallow", "fruit skewer", "berries",
        "plum", "watermelon", "cabbage", "salad", "bacon roast", "mixed grill", "knuckle",
    };
    return names[static_cast<int>(s)];
}

enum class Garnish { Lemon, Lime, Rosemary, Thyme, Parsley, Basil, Dill, Mint, Garlic, Chili, Bay, Cinnamon, Pepper, Salt, Tomato, Onion };

// Everything the text decides about a picture, before any position is known. chooseDish() fills
// it, and the defaults stand for whatever the text does not mention.
struct Dish
{
    // compose() may overwrite this after chooseDish() has run, in which case the other fields keep
    // the values the text gave them.
    Subject subject = Subject::Steak;
    // Read for Subject::Skewer only; a FruitSkewer always uses SkewerKind::Fruit whatever is
    // stored here.
    SkewerKind skewer = SkewerKind::Meat;
    // Shared by two uses: the large bowl when the subject is Sauce, and the small side bowl when
    // sideSauce is set.
    SauceLook sauce = bbqSauce();
    bool sideSauce = false;
    // Read for Subject::WholeFish only; the fillets and fish steaks have drawing functions of
    // their own.
    FishLook fish = troutLook();
    SkinLook skin = goldenSkin();
    bool plank = false;      // cooked on a wooden plank
    bool skillet = false;    // cooked in a cast-iron pan
    bool foil = false;       // cooked in foil
    bool bacon = false;
    // Reaches the picture only through the burger, like bacon and patty.
    bool cheese = true;
    QColor patty{0x5B, 0x2C, 0x17};
    std::vector<Garnish> garnish;
};

// Plain substring search, so a short word also matches inside longer ones, and callers order or
// exclude words with that in mind. The comparison is case-sensitive and the word lists are lower
// case, so the text must be lowered first. The literals hold accented letters, hence the UTF-8
// conversion.
bool has(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (text.contains(QString::fromUtf8(w)))
            return true;
    }
    return false;
}

// The first matching group wins, so specific phrases stand before general words. For example
// "salsa verde" is caught by the first test and gives chimichurri; if the tomato group with its
// plain "salsa" came earlier, the same text would give a red sauce. Text that matches nothing gets
// the barbecue sauce.
SauceLook sauceFor(const QString &text)
{
    if (has(text, {"chimichurri", "pesto", "zöldfűszeres", "salsa verde", "petrezselymes olaj"}))
        return chimichurri();
    if (has(text, {"meggy", "cseresznye", "áfonya", "szilva"}))
        return cherrySauce();
    if (has(text, {"mustár"}))
        return mustardSauce();
    if (has(text, {"avokádó", "guacamole"}))
        return guacamole();
    if (has(text, {"méz"}))
        return honeyGlaze();
    if (has(text, {"joghurt", "tejföl", "tzatziki", "majonéz", "aioli", "fokhagymás mártás", "fokhagymás szósz",
                   "torma", "sajtszósz", "kapros"}))
        return garlicDip();
    if (has(text, {"paradicsom", "ketchup", "salsa", "ajvár", "paprikakrém", "csípős", "chili", "erős"}))
        return tomatoSalsa();
    return bbqSauce();
}

// Last resort when neither the title, the subtitle nor the first ingredients named a dish. Only
// "alapok" and "marha" take a number from the generator; the other categories leave the random
// sequence untouched. An unknown category ends up as steak.
Subject categoryDefault(const QString &category, Rng &rng)
{
    if (category == "alapok") return rng.chance(0.5) ? Subject::Spices : Subject::Marinade;
    if (category == "marha") return rng.chance(0.5) ? Subject::Steak : Subject::SlicedBeef;
    if (category == "sertes") return Subject::PorkChop;
    if (category == "lassu-fustolt") return Subject::Ribs;
    if (category == "szarnyas") return Subject::Drumstick;
    if (category == "hal") return Subject::WholeFish;
    if (category == "hamburgerek") return Subject::Burger;
    if (category == "kolbasz-nyars") return Subject::Sausage;
    if (category == "zoldseg") return Subject::VegMedley;
    if (category == "szoszok") return Subject::Sauce;
    if (category == "desszert") return Subject::Peach;
    return Subject::Steak;
}

// Finds the dish in one text; false when nothing matched.
bool subjectFrom(const QString &t, const QString &all, Dish &d)
{
    // Returns true so that a match can be stored and reported in one statement. The tests below
    // run from specific to general and the first hit ends the search, so moving a rule changes
    // which dish a text gets. Every path that changes d also returns true, which lets the caller
    // try another text on the same Dish after a false.
    auto set = [&](Subject s) { d.subject = s; return true; };
    if (has(t, {"szalonnasütés"}) || (has(t, {"szalonna"}) && has(t, {"tábortűz", "parázs"})))
        return set(Subject::BaconRoast);
    // A brine or a marinade is the subject even when it names the meat it is for.
    if (has(t, {"sós lé", "sólé"}) && !has(t, {"sós lében"}))
        return set(Subject::Marinade);
    // Mixed platters come before the single meats, since their titles may name one of those as
    // well.
    if (has(t, {"fatányéros", "vegyes grill", "vegyestál"}))
        return set(Subject::MixedGrill);
    // Skewers are tested before the ingredients they carry; otherwise a chicken skewer would be
    // caught by the "csirke" rule further down and drawn as a breast.
    if (has(t, {"nyárs", "saslik", "kebab", "kabob", "csevap"})) {
        d.subject = Subject::Skewer;
        // Looks at the whole recipe because fruit may be named only among the ingredients. The
        // second test keeps a meat skewer with pineapple a meat skewer: "ananász" together with
        // "csirke" fails it and falls through to the kinds below.
        if (has(all, {"gyümölcs", "ananász", "eper", "barack"}) && !has(all, {"csirke", "sertés", "marha"}))
            return set(Subject::FruitSkewer);
        // The order decides mixed titles: one naming both chicken and mushrooms becomes a chicken
        // skewer, because the vegetable test comes later.
        if (has(t, {"máj"}))
            d.skewer = SkewerKind::LiverBacon;
        else if (has(t, {"garnéla", "rák", "tenger"}))
            d.skewer = SkewerKind::Shrimp;
        else if (has(t, {"csirke", "pulyka", "szárnyas"}))
            d.skewer = SkewerKind::Chicken;
        else if (has(t, {"zöldség", "gomba", "halloumi", "tofu", "vega"}))
            d.skewer = SkewerKind::Vegetable;
        else if (has(t, {"kebab", "csevap", "darált", "köfte"}))
            d.skewer = SkewerKind::Kofta;
        else
            d.skewer = SkewerKind::Meat;
        return true;
    }
    // Must precede the meat, fish and vegetable rules, so that a fish or mushroom burger is still
    // a burger. What it is made of shows only in the patty colour that chooseDish() sets.
    if (has(t, {"burger"}))
        return set(Subject::Burger);
    if (has(t, {"oldalas", "spareribs", "ribs", "baby back"}))
        return set(Subject::Ribs);
    if (has(t, {"brisket", "szegy"}))
        return set(Subject::Brisket);
    if (has(t, {"tépett", "pulled"}))
        return set(Subject::PulledPork);
    // Pale sausages are named by longer words such as "grillkolbász", which also contain
    // "kolbász". Testing them after the next rule would turn them all into paprika sausages.
    if (has(t, {"virsli", "bratwurst", "fehér kolbász", "grillkolbász", "sörkolbász"}))
        return set(Subject::PaleSausage);
    if (has(t, {"kolbász", "hurka", "chorizo", "csorizó", "debreceni"}))
        return set(Subject::Sausage);
    if (has(t, {"kiterített", "pillangó"}))
        return set(Subject::Spatchcock);
    if (has(t, {"egész csirke", "sörösdobozos", "csirke egészben", "egészben sült csirke"}))
        return set(Subject::WholeChicken);
    // "szárnyas" (poultry) contains "szárny" (wing), so it is cut out before the search. The
    // removal works on a copy because t is const and the later rules need it whole. "szárnyas
    // nyárs" never gets here, and a plain "szárnyas" title is not taken for wings.
    if (has(QString(t).remove(QString::fromUtf8("szárnyas")), {"szárny"}))
        return set(Subject::Wings);
    if (has(t, {"pulykacomb"}))
        return set(Subject::TurkeyLeg);
    // Goes before the next rule, whose bare "comb" would also match "felsőcomb" and draw
    // drumsticks instead of thighs.
    if (has(t, {"combfilé", "felsőcomb"}))
        return set(Subject::Thigh);
    // "comb" alone does not say which animal it comes from, so chicken or turkey must appear
    // somewhere in the recipe. A leg of another animal passes on to the later rules.
    if (has(t, {"alsócomb", "csirkecomb", "comb"}) && has(all, {"csirke", "pulyka"}))
        return set(Subject::Drumstick);
    if (has(t, {"kacsa", "liba"}))
        return set(Subject::Duck);
    if (has(t, {"pulykamell"}))
        return set(Subject::TurkeyBreast);
    // Bare "csirke" is the catch-all for chicken, which is why legs, wings, thighs and whole birds
    // are tested earlier.
    if (has(t, {"csirkemell", "mellfilé", "csirke"}))
        return set(Subject::Breast);
    if (has(t, {"garnéla", "rák", "scampi"}))
        return set(Subject::Shrimp);
    if (has(t, {"tintahal", "kalmár", "polip"}))
        return set(Subject::Squid);
    if (has(t, {"kagyló"}))
        return set(Subject::Mussels);
    if (has(t, {"lazac"}))
        return set(Subject::Salmon);
    if (has(t, {"harcsa", "halszelet", "tonhal"}))
        return set(Subject::FishSteak);
    // "filé" is used for meat as well, so a fish word has to appear somewhere in the recipe before
    // this becomes a white fish fillet.
    if (has(t, {"filé", "tőkehal", "süllő", "ponty"}) && has(all, {"hal", "süllő", "ponty", "tőke"}))
        return set(Subject::WhiteFish);
    // The blank in "hal " is deliberate: without it the word would match the start of "halloumi"
    // and turn the cheese into a fish.
    if (has(t, {"pisztráng", "durbincs", "makréla", "hekk", "keszeg", "sügér", "egész hal", "halak", "hal "})) {
        // Only the whole fish has several looks. Bream, perch and similar names share one,
        // mackerel and hake another, and every other name in the rule above is drawn as trout.
        d.fish = has(t, {"durbincs", "sügér", "keszeg"}) ? seaBreamLook()
                 : has(t, {"makréla", "hekk"})           ? mackerelLook()
                                                         : troutLook();
        return set(Subject::WholeFish);
    }
    if (has(t, {"káposzta", "karfiol", "zeller"}))
        return set(Subject::Cabbage);
    if (has(t, {"csülök"}))
        return set(Subject::Knuckle);
    // One list recognises beef, and a second look at the same text picks the form. "flank steak"
    // contains "flank", so it is shown sliced, while "tomahawk" stays a whole steak.
    if (has(t, {"marha", "bélszín", "hátszín", "rostélyos", "rekeszhús", "fajita", "flank", "entrecote", "t-bone",
                "tomahawk", "picanha"}))
        return set(has(t, {"rekeszhús", "fajita", "flank", "nyelv", "szegy"}) ? Subject::SlicedBeef : Subject::Steak);
    if (has(t, {"bárány"}))
        return set(Subject::Lamb);
    // Loin without a bone is shown in slices. A "csontos karaj" fails the second half of this test
    // and is picked up by the next rule, where "karaj" gives a pork chop.
    if (has(t, {"szűz"}) || (has(t, {"karaj"}) && !has(t, {"csontos", "borda"})))
        return set(Subject::PorkLoin);
    if (has(t, {"tarja", "karaj", "borda", "sertés", "flekken", "mangalica", "hasaalja", "pecsenye"}))
        return set(Subject::PorkChop);
    if (has(t, {"steak"}))
        return set(Subject::Steak);
    if (has(t, {"marha"}))
        return set(Subject::SlicedBeef);
    // Desserts before vegetables: a peach is not a pepper.
    if (has(t, {"barack"}))
        return set(Subject::Peach);
    if (has(t, {"szilva"}))
        return set(Subject::Plum);
    if (has(t, {"dinnye"}))
        return set(Subject::Watermelon);
    if (has(t, {"ananász"}))
        return set(Subject::Pineapple);
    if (has(t, {"banán"}))
        return set(Subject::Banana);
    if (has(t, {"körte"}))
        return set(Subject::Pear);
    if (has(t, {"alma"}))
        return set(Subject::Apple);
    if (has(t, {"pillecukor", "mályvacukor", "s'more"}))
        return set(Subject::Marshmallow);
    if (has(t, {"eper", "málna", "áfonya", "bogyó", "szeder"}))
        return set(Subject::Berries);
    // These breads stand before the vegetable and cheese rules, so a flatbread named together with
    // its topping is still shown as the bread.
    if (has(t, {"lángos", "lepény", "pita", "tortilla", "naan", "pizza"}))
        return set(Subject::Flatbread);
    if (has(t, {"uborka"}))
        return set(Subject::Salad);
    if (has(t, {"kápia"}))
        return set(Subject::Peppers);
    if (has(t, {"kukorica"}))
        return set(Subject::Corn);
    if (has(t, {"padlizsán"}))
        return set(Subject::Aubergine);
    if (has(t, {"cukkini"}))
        return set(Subject::Zucchini);
    if (has(t, {"gomba", "champignon", "portobello"}))
        return set(Subject::Mushrooms);
    if (has(t, {"burgonya", "krumpli", "batáta", "édesburgonya"}))
        return set(Subject::Potatoes);
    // Grilling cheeses and tofu all share the halloumi drawing.
    if (has(t, {"halloumi", "grillsajt", "camembert", "sajt", "tofu"}))
        return set(Subject::Halloumi);
    if (has(t, {"spárga"}))
        return set(Subject::Asparagus);
    // "paprikás" and "pirospaprika" usually describe a seasoning, not the vegetable, yet both
    // contain "paprika", so they are excluded here.
    if (has(t, {"paprika"}) && !has(t, {"paprikás", "pirospaprika"}))
        return set(Subject::Peppers);
    if (has(t, {"hagyma"}))
        return set(Subject::Onions);
    if (has(t, {"paradicsom"}))
        return set(Subject::Tomatoes);
    if (has(t, {"zöldség", "köret", "lecsó", "saláta"}))
        return set(Subject::VegMedley);
    if (has(t, {"kenyér", "pirítós", "bruschetta", "bagett", "cipó"}))
        return set(Subject::Bread);
    // "vajjal" and "vajas" say that something is made with butter; only butter as the thing itself
    // should give the butter log.
    if (has(t, {"vaj"}) && !has(t, {"vajjal", "vajas"}))
        return set(Subject::Butter);
    // Comes after the food rules, so a dish served with a sauce keeps the dish as its subject and
    // the sauce can become a side bowl. The sauce look is taken from the same text that matched.
    if (has(t, {"szósz", "mártás", "mártogatós", "dip", "majonéz", "ketchup", "salsa", "chimichurri", "pesto",
                "krém", "öntet", "máz", "ajvár", "tzatziki", "glazúr"})) {
        d.sauce = sauceFor(t);
        return set(Subject::Sauce);
    }
    // Brine words appear again here without the exclusion used near the top. A text with "sós
    // lében" first gets the chance to match its meat, and becomes a marinade only if no rule in
    // between fits.
    if (has(t, {"pác", "marinád", "sós lé", "sólé"}))
        return set(Subject::Marinade);
    // The blank after "só" stops "sós" (salty) from counting as a spice mix.
    if (has(t, {"fűszer", "dörzs", "rub", "só ", "bors"}))
        return set(Subject::Spices);
    // Fire and heat words come last because they turn up in the titles of many real dishes. Only a
    // text that names no food at all is shown as embers.
    if (has(t, {"parázs", "faszén", "tűz", "begyújt", "füst", "zóna", "hőfok", "hőmér", "grill"}))
        return set(Subject::Embers);
    return false;
}

// Keeps each garnish once, in the order first seen. Several ingredient words lead to the same
// garnish, such as "chili" and "csípős", and a repeat would give it more turns when
// scatterGarnish() cycles through the list.
void addGarnish(Dish &d, Garnish g)
{
    for (const Garnish existing : d.garnish) {
        if (existing == g)
            return;
    }
    d.garnish.push_back(g);
}

// Turns the recipe text into a Dish. It takes random numbers only where the text leaves a choice
// open, so how many it uses depends on the recipe. It must be the first user of a freshly seeded
// generator: dishName() relies on that to reach the same subject as the picture.
Dish chooseDish(const RecipeInfo &r, Rng &rng)
{
    Dish d;
    const QString title = r.title.toLower();
    const QString subtitle = r.subtitle.toLower();
    const QString ingredients = r.ingredients.join('\n').toLower();
    // Line breaks keep the end of one part and the start of the next from joining into a word that
    // nobody wrote.
    const QString all = title + '\n' + subtitle + '\n' + ingredients;
    // Only the first two ingredients may name the dish; later ones are more likely seasoning, and
    // an onion far down the list should not become the subject. mid() copes with shorter lists.
    const QString firstIngredients = r.ingredients.mid(0, 2).join('\n').toLower();
    if (r.categoryId == "szoszok") {
        // Every sauce is shown as its bowl with something to dip.
        d.subject = Subject::Sauce;
        // Uses the title and subtitle only, so an ingredient such as honey does not recolour a
        // sauce that is named after something else.
        d.sauce = sauceFor(title + ' ' + subtitle);
    } else if (!subjectFrom(title, all, d) && !subjectFrom(subtitle, all, d) && !subjectFrom(firstIngredients, all, d)) {
        // Reached only when the title, then the subtitle, then the first ingredients have all
        // failed. The && chain stops at the first text that matches, so a title always outranks an
        // ingredient.
        d.subject = categoryDefault(r.categoryId, rng);
    }
    // A slow-smoked shoulder or neck is served pulled.
    if (r.categoryId == "lassu-fustolt" && d.subject == Subject::PorkChop)
        d.subject = has(all, {"tarja", "lapocka"}) ? Subject::PulledPork : Subject::PorkLoin;
    // The words for sliced serving are looked for in the title alone, and only a steak is changed;
    // other subjects keep their form.
    if (d.subject == Subject::Steak && has(title, {"tagliata", "szeletek"}))
        d.subject = Subject::SlicedBeef;
    // Finishes and glazes.
    if (has(all, {"máz", "mézes", "bbq", "barbecue", "szósz", "sörös"}))
        d.skin = stickyGlaze();
    else if (has(all, {"paprikás", "pirospaprika", "chili", "cayenne"}))
        d.skin = paprikaSkin();
    // The plank also matters later: it limits the fillets to one and narrows the choice of
    // surfaces.
    d.plank = has(all, {"deszká", "deszkán", "grilldeszka"});
    // Burger patties take the colour of what they are made of.
    if (has(title, {"csirke", "pulyka"}))
        d.patty = QColor(0xB0, 0x70, 0x38);
    else if (has(title, {"hal", "lazac"}))
        d.patty = QColor(0xC8, 0x84, 0x48);
    else if (has(title, {"gomba", "portobello"}))
        d.patty = QColor(0x4A, 0x34, 0x28);
    else if (has(title, {"bab", "vega", "zöldség"}))
        d.patty = QColor(0x6E, 0x4A, 0x2C);
    // Mussels always come in a pan. For other dishes the title or subtitle has to mention one.
    d.skillet = d.subject == Subject::Mussels || has(title + subtitle, {"serpenyő", "öntöttvas"});
    d.foil = has(title, {"fóliá", "fóliában"});
    d.bacon = has(all, {"bacon", "szalonna"});
    // "sajt nélkül" (without cheese) contains "sajt", so it has to be ruled out first. A burger
    // that names no cheese gets it by a coin toss; because of the short circuit, that is the only
    // case that draws a random number here.
    d.cheese = !has(all, {"sajt nélkül"}) && (d.subject != Subject::Burger || has(all, {"sajt", "cheddar", "trappista", "gouda"}) || rng.chance(0.5));
    // Decides two things below: whether a side bowl is certain, and which text gives the sauce its
    // look.
    const bool sauceInTitle = has(title + subtitle, {"szósz", "mártás", "mártogatós", "dip", "salsa", "chimichurri", "krém", "joghurtos"});
    // With a sauce in the title the bowl is certain and no random number is drawn; otherwise it
    // appears when chance(0.35) says so. In that case the look comes from the whole recipe, since
    // the title names no sauce to go by.
    if (d.subject != Subject::Sauce && (sauceInTitle || rng.chance(0.35))) {
        d.sideSauce = true;
        d.sauce = sauceFor(sauceInTitle ? title + ' ' + subtitle : all);
    }
    // Garnish from the ingredient list.
    struct Word { const char *word; Garnish garnish; };
    // The order of this table becomes the order of the garnish list, and scatterGarnish() starts
    // from the front. With many matches and only six to nine pieces to place, entries near the end
    // may not appear. Some ingredients borrow a similar drawing, such as coriander shown as
    // parsley.
    static const Word words[] = {
        {"citrom", Garnish::Lemon}, {"lime", Garnish::Lime}, {"rozmaring", Garnish::Rosemary}, {"kakukkfű", Garnish::Thyme},
        {"petrezselyem", Garnish::Parsley}, {"bazsalikom", Garnish::Basil}, {"kapor", Garnish::Dill}, {"menta", Garnish::Mint},
        {"fokhagym", Garnish::Garlic}, {"chili", Garnish::Chili}, {"csípős", Garnish::Chili}, {"babérlevél", Garnish::Bay},
        {"zsálya", Garnish::Bay}, {"fahéj", Garnish::Cinnamon}, {"bors", Garnish::Pepper}, {"só", Garnish::Salt},
        {"paradicsom", Garnish::Tomato}, {"hagyma", Garnish::Onion}, {"koriander", Garnish::Parsley}, {"oregánó", Garnish::Thyme},
    };
    for (const Word &w : words) {
        if (ingredients.contains(QString::fromUtf8(w.word)))
            addGarnish(d, w.garnish);
    }
    // Guarantees that at least one garnish exists, even for a recipe without ingredients: pepper,
    // salt and one herb.
    if (d.garnish.empty()) {
        addGarnish(d, Garnish::Pepper);
        addGarnish(d, Garnish::Salt);
        addGarnish(d, rng.chance(0.5) ? Garnish::Rosemary : Garnish::Thyme);
    }
    return d;
}

// ---- composition ----

struct Placed
{
    // Position of the item's own origin in design units. render() moves the painter here before it
    // turns and scales, so each draw function works around (0, 0).
    QPointF pos;
    double angle = 0;
    double scale = 1;
    double radius = 100;     // footprint for spacing garnish, in design units before scaling
    // Runs later, in render(), after the function that created it has returned. It must therefore
    // capture its values by copy. It receives an Rng of its own and may leave the painter moved or
    // turned, because render() restores it.
    std::function<void(QPainter &, Rng &)> draw;
    bool castsShadow = true;
};

// Four layers that render() paints in the order under, around, main, onTop. Garnish on the surface
// is thus covered by food that overlaps it, and within one list later items lie over earlier ones.
struct Composition
{
    std::vector<Placed> under;      // containers: skillet, plank
    std::vector<Placed> main;
    std::vector<Placed> onTop;      // garnish lying on the food
    std::vector<Placed> around;     // garnish on the surface
};

using DrawFn = std::function<void(QPainter &, Rng &)>;

// The radius is a rough circle for keeping garnish away and does not affect the drawing itself. It
// is given before scaling, so the scale belongs in its own argument and must not be multiplied in.
void add(std::vector<Placed> &list, QPointF pos, double angle, double scale, double radius, DrawFn draw)
{
    list.push_back({pos, angle, scale, radius, std::move(draw), true});
}

// Positions of `n` items side by side across the centre; each item lies along
// the direction `tilt` (degrees), so the row runs perpendicular to it.
std::vector<QPointF> row(int n, double spacing, double tilt, Rng &rng, QPointF center = {600, 400})
{
    std::vector<QPointF> out;
    const double a = tilt * std::numbers::pi / 180;
    // Unit vector at right angles to the items. A tilt of 0 gives (0, 1), so long items that lie
    // horizontally are stacked from top to bottom; callers that want them next to each other
    // instead pass tilt + 90.
    const QPointF across(-std::sin(a), std::cos(a));
    // Subtracting (n - 1) / 2.0 centres the row for odd and even counts. Four items at a spacing
    // of 88 sit at -132, -44, 44 and 132; an integer division would push them off centre. The
    // small jitter keeps the row from looking machine-made.
    for (int i = 0; i < n; ++i)
        out.push_back(center + across * ((i - (n - 1) / 2.0) * spacing) + QPointF(rng.jitter(12), rng.jitter(12)));
    return out;
}

// Loose cluster positions around the centre (sunflower spiral).
std::vector<QPointF> cluster(int n, double spread, Rng &rng, QPointF center = {600, 400})
{
    std::vector<QPointF> out;
    // The golden angle, about 2.4 radians or 137.5 degrees. Successive items turn by it and never
    // line up in spokes, whatever the count.
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    const double phase = rng.range(0, 6.28);
    for (int i = 0; i < n; ++i) {
        // The square root spreads the items evenly over the area; a linear radius would crowd the
        // middle. For five items and a spread of 200 the radii run from about 63 to about 190.
        const double r = spread * std::sqrt((i + 0.5) / n);
        const double a = i * golden + phase;
        // The horizontal stretch of 1.35 turns the circle into an ellipse that suits the wide
        // frame.
        out.push_back(center + QPointF(std::cos(a) * r * 1.35, std::sin(a) * r) + QPointF(rng.jitter(10), rng.jitter(10)));
    }
    return out;
}

// Returns the drawing and reports its footprint through radius, measured before scatterGarnish()
// enlarges both by 1.3. Choices made here use the layout generator, while those inside the
// returned functions use the item's own generator at paint time. Moving one from here to there
// would change the layout for existing keys.
DrawFn garnishDrawer(Garnish g, double &radius, Rng &rng)
{
    switch (g) {
    case Garnish::Lemon:
        radius = 60;
        if (rng.chance(0.5))
            return [](QPainter &p, Rng &r) { lemonHalf(p, r, 116); };
        return [](QPainter &p, Rng &r) { lemonWedge(p, r, 120); };
    case Garnish::Lime:
        radius = 55;
        return [](QPainter &p, Rng &r) { r.chance(0.5) ? lemonHalf(p, r, 100, true) : lemonWedge(p, r, 110, true); };
    case Garnish::Rosemary:
        radius = 80;
        return [](QPainter &p, Rng &r) { rosemary(p, r, 190); };
    case Garnish::Thyme:
        radius = 60;
        // The second sprig is drawn after moving the painter, so its offset builds on the first.
        // Nothing is undone here because render() saves and restores around each item.
        return [](QPainter &p, Rng &r) { thyme(p, r, 140); p.translate(10, 22); thyme(p, r, 120); };
    case Garnish::Parsley:
        radius = 40;
        return [](QPainter &p, Rng &r) { parsleyLeaf(p, r, 60); };
    case Garnish::Basil:
        radius = 40;
        return [](QPainter &p, Rng &r) { basilLeaf(p, r, 64); p.translate(28, 18); p.rotate(50); basilLeaf(p, r, 52); };
    case Garnish::Dill:
        radius = 55;
        return [](QPainter &p, Rng &r) { dill(p, r, 130); };
    case Garnish::Mint:
        radius = 35;
        return [](QPainter &p, Rng &r) { mintLeaf(p, r, 46); p.translate(20, 14); p.rotate(60); mintLeaf(p, r, 40); };
    case Garnish::Garlic:
        radius = 45;
        if (rng.chance(0.5))
            return [](QPainter &p, Rng &r) { garlicBulb(p, r, 86); };
        return [](QPainter &p, Rng &r) { garlicClove(p, r, 44); p.translate(30, 20); p.rotate(70); garlicClove(p, r, 40); };
    case Garnish::Chili:
        radius = 55;
        return [](QPainter &p, Rng &r) { chiliPepper(p, r, 120); };
    case Garnish::Bay:
        radius = 40;
        return [](QPainter &p, Rng &r) { bayLeaf(p, r, 80); };
    case Garnish::Cinnamon:
        radius = 70;
        return [](QPainter &p, Rng &r) { cinnamonStick(p, r, 140); p.translate(6, 20); cinnamonStick(p, r, 130); };
    case Garnish::Pepper:
        radius = 35;
        return [](QPainter &p, Rng &r) { peppercorns(p, r, 14, 26); };
    case Garnish::Salt:
        radius = 35;
        return [](QPainter &p, Rng &r) { saltFlakes(p, r, 30, 28); };
    case Garnish::Tomato:
        radius = 40;
        return [](QPainter &p, Rng &r) { tomato(p, r, 52, r.chance(0.4)); };
    case Garnish::Onion:
        radius = 55;
        return [](QPainter &p, Rng &r) { onionSlice(p, r, 100, r.chance(0.6)); };
    }
    // Every garnish above returns, so this serves only a value outside the enum. It still sets
    // radius, because the caller uses it for spacing.
    radius = 30;
    return [](QPainter &p, Rng &r) { peppercorns(p, r, 10, 20); };
}

// Copies the look into the returned function, since the bowl is painted only after the caller's
// own look has gone out of scope.
DrawFn sauceDrawer(const SauceLook &look, double size)
{
    return [look, size](QPainter &p, Rng &r) { sauceBowl(p, r, look, size); };
}

// Places a side bowl in a free corner.
void addSide(Composition &c, const DrawFn &draw, double radius, Rng &rng)
{
    // Points near the four corners, well away from a dish centred at (600, 400). The bowl goes
    // into the main list, so scatterGarnish() counts it as occupied and render() gives it the same
    // shadow as the food.
    const QPointF corners[] = {{180, 170}, {1020, 170}, {1030, 640}, {170, 640}};
    const QPointF at = corners[rng.index(4)] + QPointF(rng.jitter(30), rng.jitter(20));
    add(c.main, at, rng.range(0, 360), 1, radius, draw);
}

// Places the food for one subject, with positions around the design centre and sizes for a zoom of
// 1; compose() enlarges them afterwards. Drawing functions get only copies of local values, as
// they run after this function has ended. Each branch draws random numbers in its own fixed order,
// and the tilt is drawn first even for subjects that ignore it.
void addDish(Composition &c, const Dish &d, Rng &rng)
{
    const double tilt = rng.range(-22, 22);
    switch (d.subject) {
    case Subject::Steak: {
        const int n = rng.chance(0.4) ? 2 : 1;
        // Two steaks are set out along the tilt + 90 row, which puts them side by side, and are
        // drawn smaller so that both fit.
        const auto pos = n == 1 ? std::vector<QPointF>{{600 + rng.jitter(40), 400 + rng.jitter(20)}} : row(2, 250, tilt + 90, rng);
        CutLook look = beefCut();
        if (rng.chance(0.6))
            look.inside = QColor(0xC8, 0x58, 0x56);
        for (const QPointF &at : pos)
            add(c.main, at, tilt + rng.jitter(20), n == 1 ? 1.15 : 0.9, 220, [look](QPainter &p, Rng &r) { steak(p, r, look); });
        // The sprig belongs to the first steak only and lies in onTop, so it is painted over the
        // meat and is not seen as an obstacle by the garnish.
        add(c.onTop, pos.front() + QPointF(rng.jitter(40), -40), rng.range(-40, 40), 0.9, 60, [](QPainter &p, Rng &r) { rosemary(p, r, 170); });
        break;
    }
    case Subject::SlicedBeef:
        add(c.main, {600, 400}, tilt, 1.1, 260, [](QPainter &p, Rng &r) { slicedMeat(p, r, mediumRareBeef()); });
        break;
    case Subject::PorkChop:
    case Subject::Lamb: {
        // Lamb reuses the pork cut with a darker crust and a smaller outline, and always shows
        // three pieces. Pork shows one or two.
        CutLook look = porkCut();
        if (d.subject == Subject::Lamb) {
            look.crust = QColor(0x8E, 0x4A, 0x28);
            look.crustDark = QColor(0x52, 0x24, 0x10);
            look.width = 300;
            look.height = 220;
        }
        const int n = d.subject == Subject::Lamb ? 3 : (rng.chance(0.5) ? 2 : 1);
        const auto pos = n == 1 ? std::vector<QPointF>{{600, 400}} : cluster(n, 150, rng);
        for (const QPointF &at : pos)
            add(c.main, at, tilt + rng.jitter(40), n == 1 ? 1.1 : 0.85, 200, [look](QPainter &p, Rng &r) { steak(p, r, look); });
        break;
    }
    case Subject::PorkLoin:
        add(c.main, {600, 400}, tilt, 1.15, 240, [](QPainter &p, Rng &r) { slicedMeat(p, r, porkLoinSlices()); });
        break;
    case Subject::Ribs: {
        const QColor glaze = rng.chance(0.5) ? QColor(0x8A, 0x2A, 0x14) : QColor(0x7A, 0x34, 0x14);
        add(c.main, {600, 390}, tilt * 0.6, 1.2, 300, [glaze](QPainter &p, Rng &r) { ribs(p, r, glaze); });
        break;
    }
    case Subject::Brisket:
        add(c.main, {600, 400}, tilt, 1.15, 270, [](QPainter &p, Rng &r) { slicedMeat(p, r, brisketSlices()); });
        break;
    case Subject::PulledPork:
        add(c.main, {620, 410}, 0, 1.15, 200, [](QPainter &p, Rng &r) { pulledPork(p, r); });
        add(c.main, {310, 250}, rng.range(-20, 20), 0.55, 120, [](QPainter &p, Rng &r) { bread(p, r, 230); });
        break;
    case Subject::Burger: {
        BurgerLook look;
        look.patty = d.patty;
        look.cheese = d.cheese;
        look.bacon = d.bacon;
        look.onion = rng.chance(0.4);
        look.doublePatty = rng.chance(0.25);
        look.tomato = rng.chance(0.8);
        if (rng.chance(0.5)) {
            // One large burger or two smaller ones at different heights. Both in a pair share the
            // same look, as the toppings were decided once above.
            add(c.main, {600 + rng.jitter(40), 420}, rng.jitter(4), 1.15, 220, [look](QPainter &p, Rng &r) { burger(p, r, look); });
        } else {
            add(c.main, {430, 400}, rng.jitter(4), 0.95, 190, [look](QPainter &p, Rng &r) { burger(p, r, look); });
            add(c.main, {800, 450}, rng.jitter(4), 1.05, 200, [look](QPainter &p, Rng &r) { burger(p, r, look); });
        }
        break;
    }
    case Subject::Sausage:
    case Subject::PaleSausage: {
        const SausageLook look = d.subject == Subject::Sausage ? paprikaSausage() : paleSausage();
        // index(2) adds 0 or 1, so there are three or four sausages. A spacing of 78 keeps them
        // close together like a row on the grill.
        const int n = 3 + rng.index(2);
        for (const QPointF &at : row(n, 78, tilt, rng))
            add(c.main, at, tilt + rng.jitter(6), 1.15, 120, [look](QPainter &p, Rng &r) { sausage(p, r, look); });
        break;
    }
    case Subject::Skewer:
    case Subject::FruitSkewer: {
        // The subject wins over the stored kind here: subjectFrom() returns early for fruit
        // skewers and leaves d.skewer at its default.
        const SkewerKind kind = d.subject == Subject::FruitSkewer ? SkewerKind::Fruit : d.skewer;
        const int n = 2 + rng.index(2);
        for (const QPointF &at : row(n, 120, tilt, rng))
            add(c.main, at, tilt + rng.jitter(5), 1.15, 130, [kind](QPainter &p, Rng &r) { skewer(p, r, kind, 560); });
        break;
    }
    case Subject::Drumstick:
    case Subject::TurkeyLeg: {
        const bool turkey = d.subject == Subject::TurkeyLeg;
        // The random count is drawn for chicken only. Turkey legs always come in a pair, and the
        // same drawing at a scale of 1.55 makes them look like a bigger bird.
        const int n = turkey ? 2 : 4 + rng.index(2);
        const SkinLook skin = d.skin;
        const auto pos = turkey ? row(2, 200, tilt, rng) : cluster(n, 170, rng);
        for (const QPointF &at : pos)
            add(c.main, at, rng.range(0, 360), turkey ? 1.55 : 0.95, turkey ? 220 : 120, [skin](QPainter &p, Rng &r) { drumstick(p, r, skin); });
        break;
    }
    case Subject::Thigh: {
        const SkinLook skin = d.skin;
        for (const QPointF &at : cluster(5 + rng.index(2), 170, rng))
            add(c.main, at, rng.range(0, 360), 1.0, 100, [skin](QPainter &p, Rng &r) { chickenThigh(p, r, skin); });
        break;
    }
    case Subject::Breast: {
        // Breast meat keeps its own pale colours and takes only the glaze from the chosen skin, so
        // a sticky finish still shows without turning the whole fillet dark.
        const SkinLook skin{QColor(0xE2, 0xA8, 0x62), QColor(0xA0, 0x62, 0x2A), d.skin.glaze};
        const int n = 2 + rng.index(2);
        for (const QPointF &at : row(n, 160, tilt, rng))
            add(c.main, at, tilt + rng.jitter(10), 0.95, 150, [skin](QPainter &p, Rng &r) { chickenBreast(p, r, skin); });
        break;
    }
    case Subject::WholeChicken:
    case Subject::Spatchcock: {
        const bool flat = d.subject == Subject::Spatchcock;
        const SkinLook skin = d.skin;
        add(c.main, {600, 400}, tilt, flat ? 1.15 : 1.2, 270, [skin, flat](QPainter &p, Rng &r) { wholeChicken(p, r, skin, flat); });
        break;
    }
    case Subject::Wings: {
        const SkinLook skin = d.skin;
        for (const QPointF &at : cluster(8, 200, rng))
            add(c.main, at, rng.range(0, 360), 0.95, 80, [skin](QPainter &p, Rng &r) { wing(p, r, skin); });
        break;
    }
    case Subject::Duck:
        add(c.main, {580, 400}, tilt, 1.15, 240, [](QPainter &p, Rng &r) { slicedMeat(p, r, duckSlices()); });
        break;
    case Subject::TurkeyBreast:
        add(c.main, {600, 400}, tilt, 1.15, 250, [](QPainter &p, Rng &r) { slicedMeat(p, r, turkeySlices()); });
        break;
    case Subject::WholeFish: {
        const FishLook look = d.fish;
        const int n = rng.chance(0.5) ? 2 : 1;
        const auto pos = n == 1 ? std::vector<QPointF>{{600, 400}} : row(2, 200, tilt * 0.5, rng);
        for (const QPointF &at : pos) {
            add(c.main, at, tilt * 0.5 + rng.jitter(6), n == 1 ? 1.4 : 1.15, 240, [look](QPainter &p, Rng &r) { wholeFish(p, r, look); });
            // Each fish gets its lemon slice in onTop, close to its own centre, so the slice stays
            // with the fish when there are two.
            add(c.onTop, at + QPointF(rng.jitter(30), rng.jitter(10)), rng.range(0, 360), 0.7, 30, [](QPainter &p, Rng &r) { lemonSlice(p, r, 80); });
        }
        break;
    }
    case Subject::Salmon:
    case Subject::WhiteFish: {
        const bool salmon = d.subject == Subject::Salmon;
        // A plank is only 720 by 300, so it carries a single larger fillet; without it there are
        // two side by side.
        const int n = d.plank ? 1 : 2;
        const auto pos = n == 1 ? std::vector<QPointF>{{600, 400}} : row(2, 180, tilt, rng);
        for (const QPointF &at : pos)
            add(c.main, at, tilt + rng.jitter(8), n == 1 ? 1.45 : 1.05, 190, [salmon](QPainter &p, Rng &r) { fishFillet(p, r, salmon); });
        add(c.onTop, pos.front() + QPointF(rng.jitter(40), -20), rng.range(-40, 40), 0.8, 40, [](QPainter &p, Rng &r) { dill(p, r, 120); });
        break;
    }
    case Subject::FishSteak:
        for (const QPointF &at : cluster(3, 140, rng))
            add(c.main, at, rng.range(0, 360), 1.0, 110, [](QPainter &p, Rng &r) { fishSteak(p, r); });
        break;
    case Subject::Shrimp:
        for (const QPointF &at : cluster(9, 190, rng))
            add(c.main, at, rng.range(0, 360), 1.15, 60, [](QPainter &p, Rng &r) { shrimp(p, r, 100); });
        break;
    case Subject::Squid:
        for (const QPointF &at : row(3, 130, tilt, rng))
            add(c.main, at, tilt + rng.jitter(10), 1.2, 150, [](QPainter &p, Rng &r) { squid(p, r); });
        break;
    case Subject::Mussels:
        for (const QPointF &at : cluster(11, 170, rng))
            add(c.main, at, rng.range(0, 360), 1.0, 55, [](QPainter &p, Rng &r) { mussel(p, r, 125, r.chance(0.85)); });
        break;
    case Subject::Peppers: {
        const QColor colors[] = {QColor(0xD8, 0x2A, 0x1A), QColor(0xF2, 0xB8, 0x1A), QColor(0x4E, 0x8E, 0x2A), QColor(0xE8, 0x7A, 0x1A)};
        const auto pos = cluster(5, 190, rng);
        for (size_t i = 0; i < pos.size(); ++i) {
            // The index i moves on by a random step and wraps around the four colours, so
            // neighbours often differ but may repeat. Even positions hold whole peppers and odd
            // ones strips: three and two out of five.
            const QColor col = colors[(i + static_cast<size_t>(rng.index(4))) % 4];
            if (i % 2 == 0)
                add(c.main, pos[i], rng.range(0, 360), 1.0, 80, [col](QPainter &p, Rng &r) { bellPepper(p, r, col); });
            else
                add(c.main, pos[i], rng.range(0, 360), 1.0, 100, [col](QPainter &p, Rng &r) { pepperStrip(p, r, col); });
        }
        break;
    }
    case Subject::Corn:
        for (const QPointF &at : row(3, 120, tilt, rng))
            add(c.main, at, tilt + rng.jitter(6), 1.1, 140, [](QPainter &p, Rng &r) { corn(p, r, 340, r.chance(0.6)); });
        break;
    case Subject::Zucchini:
    case Subject::Aubergine: {
        const bool aubergine = d.subject == Subject::Aubergine;
        for (const QPointF &at : row(4, 88, tilt, rng))
            add(c.main, at, tilt + rng.jitter(5), 1.15, 110, [aubergine](QPainter &p, Rng &r) { zucchiniStrip(p, r, 300, aubergine); });
        break;
    }
    case Subject::Mushrooms:
        for (const QPointF &at : cluster(8, 200, rng))
            add(c.main, at, rng.range(0, 360), 1.25, 60, [](QPainter &p, Rng &r) { mushroom(p, r); });
        break;
    case Subject::Potatoes:
        for (const QPointF &at : cluster(8, 200, rng))
            add(c.main, at, rng.range(0, 360), 1.1, 60, [](QPainter &p, Rng &r) { potatoHalf(p, r); });
        break;
    case Subject::Halloumi:
        for (const QPointF &at : row(4, 110, tilt, rng))
            add(c.main, at, tilt + rng.jitter(8), 1.1, 110, [](QPainter &p, Rng &r) { halloumi(p, r); });
        break;
    case Subject::Asparagus:
        // Seven thin spears packed at a spacing of 32 read as one bundle, and a jitter of only 3
        // degrees keeps them nearly parallel.
        for (const QPointF &at : row(7, 32, tilt, rng))
            add(c.main, at, tilt + rng.jitter(3), 1.6, 60, [](QPainter &p, Rng &r) { asparagus(p, r); });
        break;
    case Subject::Tomatoes:
        for (const QPointF &at : cluster(12, 200, rng))
            add(c.main, at, rng.range(0, 360), 1.2, 35, [](QPainter &p, Rng &r) { tomato(p, r, 60, r.chance(0.3)); });
        break;
    case Subject::Onions:
        for (const QPointF &at : cluster(6, 190, rng))
            add(c.main, at, rng.range(0, 360), 1.2, 65, [](QPainter &p, Rng &r) { onionSlice(p, r, 120, r.chance(0.6)); });
        break;
    case Subject::VegMedley: {
        const auto pos = cluster(9, 230, rng);
        const std::vector<DrawFn> veg = {
            [](QPainter &p, Rng &r) { pepperStrip(p, r, QColor(0xD8, 0x2A, 0x1A)); },
            [](QPainter &p, Rng &r) { zucchiniStrip(p, r, 240); },
            [](QPainter &p, Rng &r) { mushroom(p, r, 100); },
            [](QPainter &p, Rng &r) { corn(p, r, 240, false); },
            [](QPainter &p, Rng &r) { onionSlice(p, r, 110); },
            [](QPainter &p, Rng &r) { pepperStrip(p, r, QColor(0xF2, 0xB8, 0x1A)); },
            [](QPainter &p, Rng &r) { tomato(p, r, 60); },
            [](QPainter &p, Rng &r) { zucchiniRound(p, r, 80); },
            [](QPainter &p, Rng &r) { asparagus(p, r, 220); },
        };
        // Nine positions meet nine vegetables, so each appears exactly once and the offset only
        // decides which one lies where. With an offset of 4 the innermost position gets the onion.
        // Changing one count without the other would repeat or drop a vegetable.
        const int offset = rng.index(static_cast<int>(veg.size()));
        for (size_t i = 0; i < pos.size(); ++i)
            add(c.main, pos[i], rng.range(0, 360), 1.0, 80, veg[(i + static_cast<size_t>(offset)) % veg.size()]);
        break;
    }
    case Subject::Bread:
        for (const QPointF &at : cluster(4, 160, rng))
            add(c.main, at, rng.range(-40, 40), 1.0, 110, [](QPainter &p, Rng &r) { bread(p, r); });
        break;
    case Subject::Flatbread:
        add(c.main, {560, 400}, rng.range(0, 360), 1.45, 220, [](QPainter &p, Rng &r) { flatbread(p, r); });
        break;
    case Subject::Sauce: {
        const SauceLook look = d.sauce;
        add(c.main, {600, 400}, rng.range(0, 360), 1.0, 170, sauceDrawer(look, 320));
        // Things to dip around the bowl.
        const std::vector<DrawFn> dippers = {
            [](QPainter &p, Rng &r) { bread(p, r, 200); },
            [](QPainter &p, Rng &r) { pepperStrip(p, r, QColor(0xD8, 0x2A, 0x1A), 180); },
            [](QPainter &p, Rng &r) { sausage(p, r, paleSausage()); },
            [](QPainter &p, Rng &r) { drumstick(p, r, goldenSkin(), 220); },
            [](QPainter &p, Rng &r) { zucchiniStrip(p, r, 220); },
            [](QPainter &p, Rng &r) { shrimp(p, r, 90); },
        };
        const int offset = rng.index(static_cast<int>(dippers.size()));
        const double start = rng.range(0, 6.28);
        // Three dippers 2.1 radians apart, about a third of a turn, on an ellipse of 330 by 230
        // that clears the bowl. Adding 90 degrees lays each one along the rim instead of pointing
        // at the centre.
        for (int i = 0; i < 3; ++i) {
            const double a = start + i * 2.1;
            const QPointF at(600 + std::cos(a) * 330, 400 + std::sin(a) * 230);
            // Takes three neighbouring entries, so the three always differ. The 6 is the length of
            // the dippers list and must change with it, or new entries would never be chosen.
            add(c.main, at, a * 180 / std::numbers::pi + 90, 0.95, 110, dippers[static_cast<size_t>((i + offset) % 6)]);
        }
        break;
    }
    case Subject::Butter:
        add(c.main, {600, 400}, rng.range(0, 360), 1.0, 140, [](QPainter &p, Rng &r) {
            // A log of herb butter with two slices cut off.
            const QPainterPath log = roundedRect(QRectF(-170, -55, 300, 110), 50);
            p.fillPath(log, radialBrush(QPointF(-60, -30), 220, QColor(0xFF, 0xF0, 0xB8), QColor(0xE8, 0xC8, 0x70)));
            seasoning(p, log, r, 1.2, true);
            edgeShade(p, log, QColor(0xB8, 0x96, 0x40), 14);
            gloss(p, log, r, 0.8, 3);
            for (int i = 0; i < 2; ++i) {
                // The log ends at x = 130. The first disc is centred at 190 with a radius of 50
                // and starts at 140, which leaves a narrow gap so it reads as cut off. The second
                // lies further right and higher up.
                const QPainterPath disc = ellipse(QPointF(190 + i * 70, 40 - i * 90), 50, 50);
                p.fillPath(disc, radialBrush(QPointF(170 + i * 70, 20 - i * 90), 70, QColor(0xFF, 0xF2, 0xC0), QColor(0xE8, 0xC8, 0x70)));
                seasoning(p, disc, r, 1.5, true);
            }
        });
        break;
    case Subject::Marinade:
        add(c.main, {560, 390}, rng.range(0, 360), 1.0, 170, sauceDrawer(oilMarinade(), 330));
        add(c.main, {900, 220}, 0, 1.0, 60, [](QPainter &p, Rng &r) { spiceBowl(p, r, QColor(0xC8, 0x3A, 0x1A), false); });
        add(c.main, {930, 560}, 0, 1.0, 60, [](QPainter &p, Rng &r) { spiceBowl(p, r, QColor(0x3A, 0x30, 0x28), true); });
        break;
    case Subject::Spices: {
        const QColor spices[] = {QColor(0xC8, 0x3A, 0x1A), QColor(0x3A, 0x30, 0x28), QColor(0xF4, 0xF0, 0xEA), QColor(0x8A, 0x9A, 0x4A),
                                 QColor(0xD8, 0x9A, 0x2A), QColor(0x9A, 0x4A, 0x1E)};
        const auto pos = cluster(6, 220, rng);
        for (size_t i = 0; i < pos.size(); ++i) {
            const QColor col = spices[i % 6];
            // Entries 1 and 2, the dark and the near-white one, are drawn as grains and the rest
            // as powder. The numbers refer to positions in the colour array above, so reordering
            // it means changing them too.
            const bool grains = i % 6 == 1 || i % 6 == 2;
            add(c.main, pos[i], 0, 1.25, 75, [col, grains](QPainter &p, Rng &r) { spiceBowl(p, r, col, grains); });
        }
        break;
    }
    case Subject::Embers:
        break;   // drawn as the surface itself
    case Subject::Peach:
        for (const QPointF &at : cluster(5, 200, rng))
            add(c.main, at, rng.range(0, 360), 1.0, 80, [](QPainter &p, Rng &r) { peachHalf(p, r); });
        // Added after the peach halves, so the ice cream lies over any half it touches.
        add(c.main, {600 + rng.jitter(60), 400 + rng.jitter(40)}, 0, 1.0, 60, [](QPainter &p, Rng &r) { iceCream(p, r); });
        break;
    case Subject::Pineapple:
        for (const QPointF &at : cluster(4, 190, rng))
            add(c.main, at, rng.range(0, 360), 1.05, 95, [](QPainter &p, Rng &r) { pineappleRing(p, r); });
        break;
    case Subject::Banana:
        for (const QPointF &at : row(2, 170, tilt, rng))
            add(c.main, at, tilt + rng.jitter(8), 1.15, 180, [](QPainter &p, Rng &r) { bananaSplit(p, r); });
        add(c.main, {860, 250}, 0, 1.0, 60, [](QPainter &p, Rng &r) { iceCream(p, r); });
        break;
    case Subject::Apple:
    case Subject::Pear: {
        const bool pear = d.subject == Subject::Pear;
        for (const QPointF &at : cluster(6, 200, rng))
            add(c.main, at, rng.range(0, 360), 1.1, 70, [pear](QPainter &p, Rng &r) { appleRing(p, r, 130, pear); });
        break;
    }
    case Subject::Marshmallow:
        // The stick is 560 long and carries four marshmallows at -120, -40, 40 and 120. Each has
        // its own save and restore, since without them the shifts would add up and the later ones
        // would slide off the stick.
        for (const QPointF &at : row(2, 120, tilt, rng))
            add(c.main, at, tilt, 1.0, 130, [](QPainter &p, Rng &r) {
                QPainterPath stick;
                stick.moveTo(-280, 0);
                stick.lineTo(280, 0);
                p.strokePath(stick, QPen(QColor(0xD8, 0xB0, 0x78), 8, Qt::SolidLine, Qt::RoundCap));
                for (int i = 0; i < 4; ++i) {
                    p.save();
                    p.translate(-120 + i * 80, 0);
                    marshmallow(p, r, 70);
                    p.restore();
                }
            });
        break;
    case Subject::Plum:
        for (const QPointF &at : cluster(7, 190, rng))
            add(c.main, at, rng.range(0, 360), 1.0, 65, [](QPainter &p, Rng &r) { peachHalf(p, r, 150, true); });
        break;
    case Subject::Watermelon:
        for (const QPointF &at : row(3, 150, tilt + 90, rng))
            add(c.main, at, tilt + rng.jitter(10), 1.5, 150, [](QPainter &p, Rng &r) { watermelonWedge(p, r); });
        break;
    case Subject::Cabbage:
        for (const QPointF &at : row(2, 230, tilt + 90, rng))
            add(c.main, at, rng.range(0, 360), 1.05, 130, [](QPainter &p, Rng &r) { cabbageSteak(p, r); });
        break;
    case Subject::Salad:
        // The salad is a single item: a sauce bowl with cucumber and dill thrown inside it.
        // Drawing it all in one function gives it one shared shadow and keeps the slices with the
        // bowl when it is enlarged.
        add(c.main, {600, 400}, 0, 1.0, 190, [](QPainter &p, Rng &r) {
            SauceLook bowl = garlicDip();
            sauceBowl(p, r, bowl, 380);
            for (int i = 0; i < 14; ++i) {
                p.save();
                p.translate(r.jitter(95), r.jitter(95));
                cucumberSlice(p, r, 56);
                p.restore();
            }
            for (int i = 0; i < 5; ++i) {
                p.save();
                p.translate(r.jitter(90), r.jitter(90));
                dill(p, r, 70);
                p.restore();
            }
        });
        break;
    case Subject::BaconRoast:
        for (const QPointF &at : row(2, 150, tilt, rng))
            add(c.main, at, tilt + rng.jitter(5), 1.2, 130, [](QPainter &p, Rng &r) { skewer(p, r, SkewerKind::Bacon, 600); });
        break;
    case Subject::MixedGrill: {
        // A wooden platter of mixed grilled meats.
        const std::vector<DrawFn> meats = {
            [](QPainter &p, Rng &r) { CutLook l = porkCut(); l.width = 300; l.height = 210; steak(p, r, l); },
            [](QPainter &p, Rng &r) { sausage(p, r, paprikaSausage()); },
            [](QPainter &p, Rng &r) { CutLook l = beefCut(); l.width = 280; l.height = 200; steak(p, r, l); },
            [](QPainter &p, Rng &r) { bacon(p, r, 260); },
            [](QPainter &p, Rng &r) { drumstick(p, r, goldenSkin(), 230); },
            [](QPainter &p, Rng &r) { potatoHalf(p, r, 110); },
        };
        // Six positions for six pieces, so each kind appears once; only the turn and the direction
        // of the whole cluster vary.
        const auto pos = cluster(6, 210, rng);
        for (size_t i = 0; i < pos.size(); ++i)
            add(c.main, pos[i], rng.range(0, 360), 1.0, 110, meats[i % meats.size()]);
        break;
    }
    case Subject::Knuckle: {
        // A knuckle is the drumstick drawing at twice the size with its own crackling colours, so
        // changes to drumstick() show up here as well.
        const SkinLook crackling{QColor(0xD8, 0x8A, 0x3A), QColor(0x7A, 0x3A, 0x12), QColor(0x9A, 0x4A, 0x12, 50)};
        add(c.main, {600, 400}, tilt, 2.0, 260, [crackling](QPainter &p, Rng &r) { drumstick(p, r, crackling); });
        break;
    }
    case Subject::Berries:
        add(c.main, {600, 400}, 0, 1.0, 120, [](QPainter &p, Rng &r) { iceCream(p, r, 130, QColor(0xF8, 0xC8, 0xD0)); });
        for (const QPointF &at : cluster(5, 230, rng))
            add(c.main, at, 0, 1.0, 50, [](QPainter &p, Rng &r) { berries(p, r, 6, 30); });
        break;
    }
    // Marinade and spices already fill the frame with bowls, and embers show no food at all, so a
    // side bowl is left out for these three.
    if (d.sideSauce && d.subject != Subject::Marinade && d.subject != Subject::Spices && d.subject != Subject::Embers)
        addSide(c, sauceDrawer(d.sauce, 190), 100, rng);
}

// Scatter the garnish over free spots of the surface.
void scatterGarnish(Composition &c, const Dish &d, const QRectF &area, Rng &rng, int count)
{
    // Circles that new garnish must stay clear of. compose() has already applied the zoom to
    // position and scale, so these are final sizes. Items in onTop are ignored because they lie on
    // the food anyway.
    std::vector<std::pair<QPointF, double>> occupied;
    for (const auto *list : {&c.under, &c.main})
        for (const Placed &pl : *list)
            occupied.push_back({pl.pos, pl.radius * pl.scale});
    std::vector<Garnish> pool = d.garnish;
    if (pool.empty())
        pool = {Garnish::Pepper, Garnish::Salt};
    for (int i = 0; i < count; ++i) {
        double radius = 40;
        // Walks through the list in order and wraps around, so each garnish gets a turn before one
        // repeats. Every piece is set up anew, which lets two lemons come out as a half and a
        // wedge.
        const Garnish g = pool[static_cast<size_t>(i) % pool.size()];
        DrawFn draw = garnishDrawer(g, radius, rng);
        // Matches the scale of 1.3 given to add() below, so the spacing fits the enlarged piece.
        radius *= 1.3;
        // Tries up to 80 random spots and then drops the piece. A crowded picture simply ends up
        // with less garnish, and the loop cannot hang when nothing is free.
        for (int attempt = 0; attempt < 80; ++attempt) {
            // Reaches 20 units beyond the area on each side, so that garnish may come right up to
            // its edge or slightly over it.
            const QPointF at(rng.range(area.left() - 20, area.right() + 20), rng.range(area.top() - 20, area.bottom() + 20));
            bool free = true;
            for (const auto &[pos, r] : occupied) {
                // Food circles shrink to 85 percent because the real shapes rarely fill them. A
                // single burger with radius 220 and a scale of 1.15 times 1.3 counts as about 280,
                // so a lemon of 78 has to keep some 358 units from its centre.
                if (std::hypot(at.x() - pos.x(), at.y() - pos.y()) < r * 0.85 + radius) {
                    free = false;
                    break;
                }
            }
            if (!free)
                continue;
            // Recorded at once so that the next piece also avoids this one.
            occupied.push_back({at, radius});
            add(c.around, at, rng.range(0, 360), 1.3, radius, draw);
            break;
        }
    }
}

// Takes exactly one random number whichever list applies. The container is checked before the
// subject, because a pan, foil or plank needs a background it stands out against, whatever lies in
// it.
Surface pickSurface(const Dish &d, Rng &rng)
{
    auto pick = [&](std::initializer_list<Surface> options) {
        return *(options.begin() + rng.index(static_cast<int>(options.size())));
    };
    if (d.skillet || d.foil)
        return pick({Surface::DarkWood, Surface::Slate, Surface::Grate});
    if (d.plank)
        return pick({Surface::Grate, Surface::DarkWood});
    switch (d.subject) {
    case Subject::Burger:
    case Subject::Sauce:
    case Subject::Marinade:
    case Subject::Spices:
    case Subject::Butter:
        return pick({Surface::CuttingBoard, Surface::DarkWood, Surface::LightWood, Surface::Parchment, Surface::Slate});
    case Subject::WholeFish:
    case Subject::Salmon:
    case Subject::WhiteFish:
    case Subject::FishSteak:
    case Subject::Shrimp:
    case Subject::Squid:
        return pick({Surface::Slate, Surface::Parchment, Surface::Grate, Surface::LightWood});
    case Subject::Peach:
    case Subject::Pineapple:
    case Subject::Banana:
    case Subject::Apple:
    case Subject::Pear:
    case Subject::Marshmallow:
    case Subject::FruitSkewer:
    case Subject::Berries:
        return pick({Surface::Parchment, Surface::Slate, Surface::LightWood, Surface::DarkWood});
    default:
        // The grate is listed twice on purpose and so holds two of the six slots, which makes it
        // the likeliest background for ordinary grilled food.
        return pick({Surface::Grate, Surface::CuttingBoard, Surface::DarkWood, Surface::Slate, Surface::Parchment, Surface::Grate});
    }
}

// Replaces the surface for the fire subjects. The coals are asked for at 1320 by 900, larger than
// the frame, so the bed runs past the edges without a visible border.
void drawEmberBed(QPainter &p, Rng &rng)
{
    p.fillRect(QRectF(0, 0, kDesignWidth, kDesignHeight), QColor(0x14, 0x0E, 0x0C));
    p.save();
    p.translate(600, 400);
    embers(p, rng, 1320, 900);
    // Flames are painted at half size and stretched later. That makes the blur cheaper and softer:
    // a radius of 5 here spreads like 10 design units.
    p.restore();
    // A few soft flames licking up from the coals.
    QImage flames = canvas(static_cast<int>(kDesignWidth / 2), static_cast<int>(kDesignHeight / 2));
    {
        // The inner block ends this painter before the image is blurred and drawn, as it must not
        // be active on the image by then.
        QPainter fp(&flames);
        prepare(fp);
        // Lets the flames below use the same 1200 by 800 coordinates as the rest of the picture.
        fp.scale(0.5, 0.5);
        const int count = 3 + rng.index(3);
        for (int i = 0; i < count; ++i) {
            const double x = rng.range(150, 1050);
            const double h = rng.range(200, 360);
            // The random value is the foot of the flame, and the box rises h above it. With h =
            // 200 the flame is 112 wide and centred on x.
            const QRectF box(x - h * 0.28, rng.range(330, 470) - h, h * 0.56, h);
            QLinearGradient g(box.center().x(), box.bottom(), box.center().x(), box.top());
            g.setColorAt(0, withAlpha(palette::flameYellow, 0.85));
            g.setColorAt(0.45, withAlpha(palette::flameOrange, 0.6));
            g.setColorAt(1, withAlpha(palette::emberBright, 0.0));
            fp.fillPath(flame(box), g);
            fp.fillPath(flameTongue(QRectF(box.left() + box.width() * 0.32, box.top() + box.height() * 0.5, box.width() * 0.36, box.height() * 0.5), 0.05),
                        withAlpha(palette::flameCore, 0.5));
        }
    }
    blur(flames, 5);
    p.save();
    // Screen blending can only brighten, so the flames glow over the coals and never cover them
    // with a darker colour.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.drawImage(QRectF(0, 0, kDesignWidth, kDesignHeight), flames);
    p.restore();
}

// Paints the layers from bottom to top. Shadow offsets and radii are given in design units and
// multiplied by k, which is based on the device width, so shadows keep their proportion at any
// output size; at 600 pixels wide the main shadow of (10, 15) becomes (5, 7.5). The radius never
// falls below 2, so small pictures keep a soft shadow.
void render(QPainter &p, const QSize &device, const Composition &c, Rng &rng)
{
    const double k = device.width() / kDesignWidth;
    auto drawList = [&](const std::vector<Placed> &list, QPointF shadowOffset, int shadowRadius, double alpha) {
        for (const Placed &pl : list) {
            // Each item gets its own generator from a single draw. A drawing function may then use
            // as many random numbers as it likes without changing the items that follow.
            Rng itemRng(rng.next());
            p.save();
            p.translate(pl.pos);
            p.rotate(pl.angle);
            p.scale(pl.scale, pl.scale);
            if (pl.castsShadow)
                shadowedLayer(p, device, shadowOffset * k, std::max(2, static_cast<int>(shadowRadius * k)),
                              withAlpha(QColor(0x1A, 0x0A, 0x02), alpha), [&](QPainter &lp) { pl.draw(lp, itemRng); });
            else
                pl.draw(p, itemRng);
            p.restore();
        }
    };
    drawList(c.under, QPointF(12, 16), 18, 0.55);
    // Garnish on the surface lies flat: one shared shadow pass.
    if (!c.around.empty()) {
        // These pieces are separate items but go through one shadowed layer together, which costs
        // one shadow pass instead of one per piece. Each still has its own generator and its own
        // save and restore.
        shadowedLayer(p, device, QPointF(4, 6) * k, std::max(2, static_cast<int>(5 * k)), withAlpha(QColor(0x1A, 0x0A, 0x02), 0.45),
                      [&](QPainter &lp) {
                          for (const Placed &pl : c.around) {
                              Rng itemRng(rng.next());
                              lp.save();
                              lp.translate(pl.pos);
                              lp.rotate(pl.angle);
                              lp.scale(pl.scale, pl.scale);
                              pl.draw(lp, itemRng);
                              lp.restore();
                          }
                      });
    }
    // Comes after the surface garnish, so food covers whatever it overlaps. The shadow gets
    // smaller from layer to layer, as if each lay closer to what is under it.
    drawList(c.main, QPointF(10, 15), 14, 0.5);
    drawList(c.onTop, QPointF(4, 6), 5, 0.4);
}

// Runs the whole path from text to finished image. A forced subject replaces the one found in the
// text, while garnish, sauce and skin still come from the recipe. The seed key alone fixes the
// random choices, and zoom enlarges the food without touching the surface.
QImage compose(const RecipeInfo &recipe, const QSize &size, const QString &seedKey, std::optional<Subject> forced,
               double zoom)
{
    Rng rng = Rng::fromKey(seedKey);
    Dish dish = chooseDish(recipe, rng);
    // Applied after chooseDish() so that its own corrections, such as turning smoked chops into
    // pulled pork, cannot change the forced subject.
    if (forced)
        dish.subject = *forced;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is blended onto it.
    image.fill(Qt::black);
    QPainter p(&image);
    prepare(p);
    const double k = size.width() / kDesignWidth;
    p.scale(k, k);
    // The width is always 1200 and the height follows the shape of the image: 600 by 400 pixels
    // gives k = 0.5 and a design height of 800.
    const QSize design(static_cast<int>(kDesignWidth), static_cast<int>(size.height() / k));
    QRectF area;
    if (dish.subject == Subject::Embers || dish.subject == Subject::BaconRoast) {
        drawEmberBed(p, rng);
        area = QRectF(60, 60, 1080, 680);
    } else {
        // The surface gets a separate generator, so the amount of randomness used by its texture
        // does not disturb the layout. The returned area limits where garnish may go.
        Rng surfaceRng(rng.next());
        area = drawSurface(p, pickSurface(dish, rng), design, surfaceRng);
    }
    Composition c;
    // Containers are added in the order pan, plank, foil and may be combined; foil in a pan
    // therefore lies on top of it.
    if (dish.skillet)
        add(c.under, {600, 400}, rng.range(-30, 30), 1.0, 300, [](QPainter &q, Rng &r) { drawSkillet(q, r, 300); });
    if (dish.plank)
        add(c.under, {600, 400}, rng.range(-12, 12), 1.0, 300, [](QPainter &q, Rng &r) {
            const QPainterPath board = roundedRect(QRectF(-360, -150, 720, 300), 14);
            q.save();
            // The clip is set while the origin is still at the board's centre. Only then does the
            // origin move to the board's corner, because drawPlanks() is given a size and no
            // position. The edge shading needs the centre again, so it waits for the restore.
            q.setClipPath(board);
            q.translate(-360, -150);
            drawPlanks(q, QSize(720, 300), r, QColor(0xC8, 0x7A, 0x4A), false);
            q.restore();
            edgeShade(q, board, QColor(0x3A, 0x1A, 0x0A), 30);
        });
    if (dish.foil)
        add(c.under, {600, 400}, rng.range(-12, 12), 1.0, 300, [](QPainter &q, Rng &r) {
            // Crumpled foil opened into a tray: bright facets and a rolled rim.
            const QPainterPath sheet = blob(QPointF(0, 0), 390, 240, r, 0.1, 16);
            q.fillPath(sheet, QColor(0xB8, 0xBA, 0xBE));
            q.save();
            q.setClipPath(sheet);
            for (int i = 0; i < 70; ++i) {
                const QPointF a = pointInside(sheet, r);
                const QPainterPath facet = polygon({a, a + QPointF(r.jitter(70), r.jitter(50)), a + QPointF(r.jitter(70), r.jitter(50))});
                const double light = r.uniform();
                // Bright and dark triangles overlap to look like creases. The opacity grows with
                // the distance from 0.5: a value of 0.9 gives a bright facet at 0.47, one near 0.5
                // a fainter facet at 0.35.
                q.fillPath(facet, withAlpha(light > 0.5 ? QColor(0xFA, 0xFA, 0xFC) : QColor(0x70, 0x72, 0x78), 0.35 + 0.3 * std::abs(light - 0.5)));
            }
            q.restore();
            QPainterPathStroker rim;
            rim.setWidth(26);
            rim.setJoinStyle(Qt::RoundJoin);
            // The stroke is centred on the outline, so half of its width of 26 falls outside.
            // Cutting it with the sheet leaves a rim 13 wide along the inside.
            const QPainterPath edge = rim.createStroke(sheet).intersected(sheet);
            q.fillPath(edge, QColor(0xD8, 0xDA, 0xDE));
            q.strokePath(sheet, QPen(QColor(0x80, 0x82, 0x88), 2));
            edgeShade(q, sheet.subtracted(edge), QColor(0x50, 0x52, 0x58), 24);
        });
    addDish(c, dish, rng);
    // Fill the frame: items grow more than the gaps between them.
    for (auto *list : {&c.under, &c.main, &c.onTop}) {
        for (Placed &pl : *list) {
            // Positions move out by only 55 percent of the extra zoom while sizes take all of it.
            // At a zoom of 1.3 an item 200 units from the centre moves to 233 and grows by 30
            // percent, so the gaps close and the frame fills.
            pl.pos = QPointF(600, 400) + (pl.pos - QPointF(600, 400)) * (1.0 + (zoom - 1.0) * 0.55);
            pl.scale *= zoom;
        }
    }
    // Has to follow the zoom above, since it measures the final sizes. Six to nine pieces are
    // tried. Scenes over embers get none, as there is no surface for them to lie on.
    if (dish.subject != Subject::Embers && dish.subject != Subject::BaconRoast)
        scatterGarnish(c, dish, area, rng, 6 + rng.index(4));
    render(p, image.size(), c, rng);
    // Back to device pixels, because the lighting is given the image size and not the design size.
    p.resetTransform();
    finishLighting(p, size, dish.subject == Subject::Embers ? 0.5 : 0.38);
    // The painter is ended before the image is handed out, so nothing is still drawing on it.
    p.end();
    return image;
}

} // namespace

// Repeats only the text step, with the same seed as recipePicture(). Both call chooseDish() first
// on a fresh generator, so the name matches the subject in the picture even where chance decided.
// Drawing a random number before that call in either place would break the match.
QString dishName(const RecipeInfo &recipe)
{
    Rng rng = Rng::fromKey(recipe.image);
    return QString::fromLatin1(subjectName(chooseDish(recipe, rng).subject));
}

QImage recipePicture(const RecipeInfo &recipe, const QSize &size)
{
    return compose(recipe, size, recipe.image, std::nullopt, 1.3);
}

// Shows one fixed subject for a known category. The key sets only the random details, so different
// keys give variations of the same dish.
QImage categoryPicture(const QString &categoryId, const QString &key, const QSize &size)
{
    // The title is more than a label: it runs through chooseDish() and so affects looks that
    // depend on words, for example the trout look that comes from "pisztráng". It should fit the
    // forced subject.
    struct Signature { const char *id; Subject subject; const char *title; };
    static const Signature signatures[] = {
        {"alapok", Subject::Spices, "fűszerkeverék"},
        {"marha", Subject::Steak, "steak"},
        {"sertes", Subject::PorkChop, "sertéskaraj"},
        {"lassu-fustolt", Subject::Ribs, "oldalas"},
        {"szarnyas", Subject::Drumstick, "csirkecomb"},
        {"hal", Subject::WholeFish, "pisztráng"},
        {"hamburgerek", Subject::Burger, "burger"},
        {"kolbasz-nyars", Subject::Skewer, "nyárs"},
        {"zoldseg", Subject::VegMedley, "zöldség"},
        {"szoszok", Subject::Sauce, "szósz"},
        {"desszert", Subject::Peach, "barack"},
    };
    RecipeInfo info;
    info.image = key;
    info.categoryId = categoryId;
    info.title = categoryId;
    for (const Signature &s : signatures) {
        if (categoryId == QLatin1String(s.id)) {
            info.title = QString::fromUtf8(s.title);
            // These feed the garnish table in chooseDish(), so category pictures have lemon,
            // rosemary, garlic and seasoning to scatter.
            info.ingredients = {"citrom", "rozmaring", "fokhagyma", "bors", "só"};
            // Chips show a small circle from the middle: draw the dish larger.
            return compose(info, size, key, s.subject, 1.45);
        }
    }
    // An unknown category uses its own id as the title. If that names no dish either, chooseDish()
    // falls back to the category default, which is steak, with the standard garnish.
    return compose(info, size, key, std::nullopt, 1.3);
}

QImage libraryHero(const QSize &size)
{
    // Burgers on a board at the right; the left stays dark and calm for the headline.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    prepare(p);
    // A fixed key, so the hero looks the same at each call with the same size.
    Rng rng = Rng::fromKey("hamburgerek-hero.webp");
    // Here the height is fixed at 700 units and the width varies, unlike in compose(). A wide
    // banner gains room on the left and the burgers keep their size.
    const double k = size.height() / 700.0;
    p.scale(k, k);
    const QSize design(static_cast<int>(size.width() / k), 700);
    drawPlanks(p, design, rng, QColor(0x5E, 0x3C, 0x26), false);
    // Ember glow in the upper left.
    p.fillRect(QRectF(0, 0, design.width(), 700), radialBrush(QPointF(200, 80), 520, withAlpha(QColor(0xE8, 0x5A, 0x1A), 0.28),
                                                               withAlpha(QColor(0xE8, 0x5A, 0x1A), 0.0)));
    Composition c;
    // Anchor for the board, burgers and bowls, which therefore keep their distance from the right
    // edge. At 1600 by 700 it is 1080, and the board spans about 700 to 1540. Only the pepper and
    // salt further down use fixed positions from the left.
    const double right = design.width() - 520;
    add(c.under, {right + 40, 370}, -4, 1.0, 330, [](QPainter &q, Rng &r) {
        const QRectF area(-420, -270, 840, 540);
        const QPainterPath board = roundedRect(area, 40);
        q.save();
        q.setClipPath(board);
        // Moves the origin to the board's top left corner for drawPlanks(); the clip was set
        // before and stays centred.
        q.translate(area.topLeft());
        drawPlanks(q, area.size().toSize(), r, QColor(0xD0, 0x96, 0x5A), false);
        q.restore();
        q.fillPath(board, withAlpha(QColor(0xC8, 0x8E, 0x52), 0.25));
        edgeShade(q, board, QColor(0x5A, 0x34, 0x18), 14);
    });
    BurgerLook front;
    front.bacon = true;
    front.onion = true;
    BurgerLook back;
    back.doublePatty = true;
    // The double burger is added first, so the larger one in front overlaps it.
    add(c.main, {right - 130, 330}, -3, 1.0, 200, [back](QPainter &q, Rng &r) { burger(q, r, back); });
    add(c.main, {right + 190, 400}, 2, 1.2, 220, [front](QPainter &q, Rng &r) { burger(q, r, front); });
    add(c.main, {right + 330, 140}, 0, 1.0, 100, sauceDrawer(tomatoSalsa(), 170));
    add(c.main, {right - 300, 560}, 0, 1.0, 90, sauceDrawer(mustardSauce(), 150));
    add(c.around, {right - 380, 140}, 30, 1.0, 40, [](QPainter &q, Rng &r) { tomato(q, r, 56, true); });
    add(c.around, {right + 380, 600}, -20, 1.0, 40, [](QPainter &q, Rng &r) { onionSlice(q, r, 110); });
    add(c.around, {right + 90, 640}, 10, 1.0, 60, [](QPainter &q, Rng &r) { rosemary(q, r, 190); });
    add(c.around, {460, 600}, -15, 1.0, 35, [](QPainter &q, Rng &r) { peppercorns(q, r, 16, 30); });
    add(c.around, {300, 630}, 0, 1.0, 35, [](QPainter &q, Rng &r) { saltFlakes(q, r, 30, 30); });
    render(p, image.size(), c, rng);
    // The gradient and the lighting below are measured in pixels, so the design scale has to go
    // first.
    p.resetTransform();
    // Darken the left for the headline.
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0, withAlpha(QColor(0x12, 0x08, 0x04), 0.55));
    shade.setColorAt(0.45, withAlpha(QColor(0x12, 0x08, 0x04), 0.2));
    // Fully clear from 70 percent of the width onwards, which leaves the food on the right at its
    // own brightness.
    shade.setColorAt(0.7, withAlpha(QColor(0x12, 0x08, 0x04), 0.0));
    p.fillRect(image.rect(), shade);
    finishLighting(p, size, 0.45);
    p.end();
    return image;
}

} // namespace art
