// SPDX-License-Identifier: GPL-3.0-or-later
// The picture as text: the texts on the canvas as they stand, the values of the result on show, and
// what a listener is told at the end of a run, of a curve and after an answer out of range.

#include "controller_rig.h"
#include "measured_values.h"
#include "picture_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// One drawing and the rows it must leave, read from top to bottom. The function takes the plain
// Canvas interface, so the test can run the same drawing once through CanvasTexts and once
// straight onto a recording canvas. The name also becomes part of the test's name, so two cases
// must still differ after their blanks and punctuation have turned into underscores.
struct TextsCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    std::vector<std::string> lines;
};

void print(Canvas& canvas, double x, double y, const std::string& text)
{
    printAt(canvas, x, y, text);
}

const TextsCase kTextsCases[] = {
    {"a row read left to right, numbers as the canvas writes them",
     [](Canvas& c) {
         // The run scene's labels: the one statement that continues the one before it, and the
         // second label printed first on the row.
         c.setCurrentPosition(570, 320);
         c.print({PrintItem::textItem("Ug=")}, LineEnd::Stay);
         // A number item brings a blank on either side, here " 2 ", so the three joined statements
         // give "Ug= 2 V" although neither neighbour has a blank of its own.
         c.print({PrintItem::numberItem(2)}, LineEnd::Stay);
         c.print({PrintItem::textItem("V")}, LineEnd::NewLine);
         // Printed last, but x 250 lies left of 570, so it comes first in the row. The items join
         // to " Ub =  10,5  V ": the outer blanks go and each run of blanks inside shrinks to one.
         printAt(c, 250, 320, {PrintItem::textItem(" Ub = "), PrintItem::numberItem(10.5), PrintItem::textItem(" V ")});
     },
     {"Ub = 10,5 V Ug= 2 V"}},
    {"rows top to bottom whatever the order of printing",
     [](Canvas& c) {
         // The y values 260, 5 and 100 decide the order of the rows. "oben" has the largest x of
         // the three and still comes first.
         print(c, 10, 260, "unten");
         print(c, 160, 5, "  oben  ");
         print(c, 10, 100, "Mitte");
     },
     {"oben", "Mitte", "unten"}},
    {"blank texts leave no line",
     [](Canvas& c) {
         print(c, 10, 10, "   ");
         print(c, 10, 20, "Text");
     },
     {"Text"}},
    {"a clear forgets the texts",
     [](Canvas& c) {
         print(c, 10, 10, "alt");
         c.clear();
         print(c, 10, 20, "neu");
     },
     {"neu"}},
    {"a captured background keeps its texts through a clear",
     [](Canvas& c) {
         print(c, 10, 10, "gedruckt");
         c.captureBackground();
         c.clear();
         // Printed after the capture, so the second clear drops this text while "gedruckt"
         // survives both.
         print(c, 10, 20, "neu");
         c.clear();
     },
     {"gedruckt"}},
    {"the blank background drops the captured texts",
     [](Canvas& c) {
         print(c, 10, 10, "gedruckt");
         c.captureBackground();
         c.useBlankBackground();
         c.clear();
     },
     {}},
    {"a statement that continues the one before joins it directly",
     [](Canvas& c) {
         c.setCurrentPosition(10, 10);
         c.print({PrintItem::textItem("Ab")}, LineEnd::Stay);
         c.print({PrintItem::textItem("cd")}, LineEnd::NewLine);
     },
     {"Abcd"}},
    {"a position of its own ends the continuation",
     [](Canvas& c) {
         c.setCurrentPosition(10, 10);
         c.print({PrintItem::textItem("Ab")}, LineEnd::Stay);
         printAt(c, 40, 10, "cd");
     },
     {"Ab cd"}},
    {"a clear ends the continuation, also of a text it keeps",
     [](Canvas& c) {
         // After the clear, "Y" is printed at the top left and so stands in a row above "X" at y
         // 10. Had the continuation survived, the two would join to "XY".
         c.setCurrentPosition(10, 10);
         c.print({PrintItem::textItem("X")}, LineEnd::Stay);
         c.captureBackground();
         c.clear();
         c.print({PrintItem::textItem("Y")}, LineEnd::NewLine);
     },
     {"Y", "X"}},
    {"a clear puts the position back at the top left, on the first line",
     [](Canvas& c) {
         print(c, 10, 300, "alt");
         c.clear();
         // This text has no position of its own. "d" at -0.5 comes before it and "c" at 0.5 after
         // it, which pins it to x 0 on the row of y 0. A line count left over from "alt" would
         // move it out of that row.
         c.print({PrintItem::textItem("b")}, LineEnd::NewLine);
         print(c, 0.5, 0, "c");
         print(c, -0.5, 0, "d");
     },
     {"d b c"}},
    {"a new canvas prints at the top left, on the first line, as after a clear",
     [](Canvas& c) {
         c.print({PrintItem::textItem("b")}, LineEnd::NewLine);
         print(c, 0.5, 0, "c");
         print(c, -0.5, 0, "d");
     },
     {"d b c"}},
    {"drawing reaches the canvas beneath unchanged and leaves no text",
     [](Canvas& c) {
         // No text is expected here, so the weight of this case lies in the test body's comparison
         // of the recorded calls with those of a direct drawing.
         c.setForeColour(kRed);
         c.drawPoint(1, 2, kBlue);
         c.drawLine(3, 4, 5, 6);
         c.drawBox(7, 8, 9, 10, kLightYellow);
         c.drawCircle(11, 12, 13, kRed);
         c.setForeColour(kBlue);
     },
     {}},
    {"texts printed at the same place keep their order",
     [](Canvas& c) {
         print(c, 10, 10, "erst");
         print(c, 10, 10, "dann");
     },
     {"erst dann"}},
    {"a position starts a line of its own after printed lines",
     [](Canvas& c) {
         print(c, 20, 50, "links");
         print(c, 30, 50, "rechts");
     },
     {"links rechts"}},
    {"a statement without a position of its own follows the one it continues",
     [](Canvas& c) {
         // The second statement keeps the position but goes one line down, so it makes a row of
         // its own rather than reading on after "erste".
         c.setCurrentPosition(20, 50);
         c.print({PrintItem::textItem("erste")}, LineEnd::NewLine);
         c.print({PrintItem::textItem("zweite")}, LineEnd::NewLine);
     },
     {"erste", "zweite"}},
    {"a word goes on across a change of font; blanks at a part's edge still part words",
     [](Canvas& c) {
         // "Ab" and "cd" meet without a blank and form one word despite the new font. Between "gh"
         // and "ij" lie a part of three blanks and two leading blanks, and the five together count
         // as a single blank.
         c.setCurrentPosition(10, 10);
         c.print({PrintItem::textItem("  Ab")}, LineEnd::Stay);
         c.setFontSize(14);
         c.print({PrintItem::textItem("cd  ef ")}, LineEnd::Stay);
         c.setFontSize(12);
         c.print({PrintItem::textItem("gh")}, LineEnd::Stay);
         c.print({PrintItem::textItem("   ")}, LineEnd::Stay);
         c.setFontSize(14);
         c.print({PrintItem::textItem("  ij")}, LineEnd::NewLine);
     },
     {"Abcd ef gh ij"}},
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as TextsCase. With it, a failure shows the case's name instead of the bytes of the struct.
void PrintTo(const TextsCase& c, std::ostream* os)
{
    *os << c.name;
}

class Texts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(Texts, StandAsOnThePicture)
{
    RecordingCanvas inner;
    CanvasTexts texts(inner, ",");
    GetParam().draw(texts);
    EXPECT_EQ(texts.lines(), GetParam().lines);

    // Every character of a line is one printed there or a single blank between two stretches: the
    // stretches say where each word was printed, so a reader can find it on the picture.
    const PictureLines placed = texts.placedLines();
    // The number of lines has to agree before the loop, since an empty result would otherwise skip
    // the checks inside it without a failure.
    ASSERT_EQ(placed.lines.size(), GetParam().lines.size());
    for (const PictureLine& line : placed.lines) {
        std::string rebuilt;
        for (const PictureLine::Stretch& stretch : line.stretches) {
            // The two index checks are assertions and stand in this order because the next
            // statements use the indices: a failure ends the test before an element out of range
            // is read.
            ASSERT_LT(stretch.text, placed.texts.size());
            ASSERT_LT(stretch.part, placed.texts[stretch.text].parts.size());
            const std::string& printed = placed.texts[stretch.text].parts[stretch.part].text;
            ASSERT_LE(stretch.offset + stretch.length, printed.size());
            ASSERT_GT(stretch.length, 0U);
            // A start beyond the text rebuilt so far stands for a blank between words. At most one
            // blank is added, so a wider gap fails at the next check. For "Ab cd" the second
            // stretch starts at 3 while "Ab" has length 2; the blank makes it 3 and the check
            // holds.
            if (stretch.start > rebuilt.size())
                rebuilt += ' ';
            EXPECT_EQ(stretch.start, rebuilt.size()) << line.text;
            rebuilt += printed.substr(stretch.offset, stretch.length);
        }
        EXPECT_EQ(rebuilt, line.text);
    }

    // Everything reaches the canvas beneath exactly as it was drawn.
    RecordingCanvas direct;
    // The drawing runs a second time without CanvasTexts in between. Equal call lists show that
    // nothing was added, lost or reordered on the way.
    GetParam().draw(direct);
    EXPECT_EQ(inner.calls(), direct.calls());
}

INSTANTIATE_TEST_SUITE_P(Canvas, Texts, ::testing::ValuesIn(kTextsCases),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a parameter's
                             // name, hence the replacement. The cast matters because std::isalnum
                             // is undefined for a negative char.
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Follows four texts in different fonts from the print statements to the placed lines. It checks
// the printed parts first and then the stretches of one row that point back into them.
TEST(PlacedLines, KeepWhereAndInWhichFontEachWordWasPrinted)
{
    RecordingCanvas inner;
    CanvasTexts texts(inner, ",");
    // Before the picture chooses a font, a text is in the canvas's own.
    printAt(texts, 30, 5, "eigen");
    texts.setFontSize(14);
    texts.setCurrentPosition(250, 320);
    texts.print({PrintItem::textItem("Ug="), PrintItem::numberItem(2)}, LineEnd::Stay);
    // A change of font inside a continued statement starts a new part of the same text, not a new
    // text. That is why five print statements leave four texts, the second of them with two parts.
    texts.setFontSize(8);
    texts.print({PrintItem::textItem("V  weiter")}, LineEnd::NewLine);
    texts.print({PrintItem::textItem("  unten")}, LineEnd::NewLine);
    texts.setFontSize(12);
    texts.print({PrintItem::textItem("tiefer")}, LineEnd::NewLine);

    const PictureLines placed = texts.placedLines();
    ASSERT_EQ(placed.texts.size(), 4U);
    const PrintedText& own = placed.texts[0];
    EXPECT_EQ(own.parts.front().font, std::nullopt);
    const PrintedText& labels = placed.texts[1];
    EXPECT_EQ(labels.x, 250);
    EXPECT_EQ(labels.y, 320);
    ASSERT_EQ(labels.parts.size(), 2U);
    EXPECT_EQ(labels.parts[0].font, 14);
    // A part keeps its characters as printed, with the trailing blank. Blanks are dropped in the
    // lines, while a stretch's offset counts in this untouched text.
    EXPECT_EQ(labels.parts[0].text, "Ug= 2 ");
    EXPECT_EQ(labels.parts[1].font, 8);
    EXPECT_TRUE(labels.linesAbove.empty());
    // The lines below start at the left edge, each below the lines printed before it there.
    const PrintedText& below = placed.texts[2];
    EXPECT_EQ(below.x, 0);
    EXPECT_EQ(below.y, 320);
    // The row above holds parts in fonts 14 and 8 and is listed once, as 8, the font of its last
    // part. The text after this one lists two lines above it, and its own font, 12, is not among
    // them.
    EXPECT_EQ(below.linesAbove, (std::vector<TextFont>{8}));
    EXPECT_EQ(placed.texts[3].linesAbove, (std::vector<TextFont>{8, 8}));
    EXPECT_EQ(placed.texts[3].parts.front().font, 12);

    ASSERT_EQ(placed.lines.size(), 4U);
    const PictureLine& row = placed.lines[1];
    EXPECT_EQ(row.text, "Ug= 2 V weiter");
    using Stretch = PictureLine::Stretch;
    const auto same = [](const Stretch& a, const Stretch& b) {
        return std::tie(a.start, a.length, a.text, a.part, a.offset) ==
               std::tie(b.start, b.length, b.text, b.part, b.offset);
    };
    // Each entry gives start, length, text, part and offset. In "Ug= 2 V weiter" the last word
    // starts at 8 and has length 6; it comes from text 1, part 1, "V  weiter", where it begins at
    // offset 3 after the "V" and two blanks.
    const std::vector<Stretch> expected{{0, 3, 1, 0, 0}, {4, 1, 1, 0, 4}, {6, 1, 1, 1, 0}, {8, 6, 1, 1, 3}};
    ASSERT_EQ(row.stretches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(same(row.stretches[i], expected[i])) << "stretch " << i;
    EXPECT_EQ(placed.lines[2].stretches.front().offset, 2U) << "the blanks before a word are not in it";
}

// Joins the GoogleTest fixture with the rig that holds the controller, its canvas and the scripted
// answers. The picture's text is built anew at each call, so a test can also ask for it from
// within a dialog's callback.
class PictureText : public ::testing::Test, public ControllerRig {
protected:
    std::string text() const { return pictureText(texts, controller, ","); }
};

TEST_F(PictureText, AfterAModeARunHoldsTheSceneItsValuesAndItsCounts)
{
    EXPECT_EQ(shownValuesText(controller, ","), "");
    // Collisions only at first: every step collides until the script runs out, then none does.
    random = ScriptedRandom(std::deque<float>(400, 0.99F));
    // The answers are taken in the order Ub, Ug, SE. The last one, ".3", is told as "0,3" in the
    // values.
    dialogs.answers = {"10.5", "2", ".3"};
    click();
    ASSERT_EQ(controller.phase(), Phase::RunShown);
    const RunRecord& run = controller.run();
    ASSERT_GT(run.inelasticCollisions, 0);
    const auto circles = canvas.callsOf(DrawCall::Kind::Circle);
    // Counts the collisions a second time from what was drawn, the red circles whose x2 is 4, so
    // the record and the picture have to agree.
    EXPECT_EQ(run.inelasticCollisions, std::count_if(circles.begin(), circles.end(), [](const DrawCall& c) {
                  return c.x2 == 4.0 && c.colour == kRed;
              }));

    const std::string all = text();
    // The run scene has one row of texts: its two voltages.
    EXPECT_TRUE(all.starts_with("Ub = 10,5 V Ug= 2 V\nUb = 10,5 V, Ug = 2 V, SE = 0,3\n")) << all;
    EXPECT_EQ(all.find("fliegendes Elektron"), std::string::npos) << "the canvas was cleared for the run";
    EXPECT_EQ(shownValuesText(controller, ","),
              "Ub = 10,5 V, Ug = 2 V, SE = 0,3\nAuffängerstrom Ia: " + std::to_string(run.IA) +
                  "\nUnelastische Stöße: " + std::to_string(run.inelasticCollisions) + "\n");
    EXPECT_TRUE(all.ends_with(shownValuesText(controller, ",")));

    // The next click clears the canvas and asks again: no result is on show until the run ends.
    std::vector<std::string> duringNext;
    dialogs.answers = {"5", "2", "0"};
    // Takes the whole text at each dialog of the next run, when the earlier result must already be
    // gone.
    dialogs.onAsk = [&](const DialogCall&) { duringNext.push_back(text()); };
    click();
    ASSERT_FALSE(duringNext.empty());
    for (const std::string& seen : duringNext)
        EXPECT_EQ(seen.find("Auffängerstrom Ia:"), std::string::npos) << seen;
    // With SE 0 no electron collides, so the full count of 27 arrives.
    EXPECT_NE(text().find("Auffängerstrom Ia: 27\nUnelastische Stöße: 0\n"), std::string::npos) << text();
}

TEST_F(PictureText, NoValuesWhileAClickIsHandledEvenWhenThePhaseStillShowsTheLastRun)
{
    dialogs.answers = {"10.5", "2", "0"};
    click();
    ASSERT_EQ(controller.phase(), Phase::RunShown);
    // Again, then Start: the dialogs and the next run come while the phase still says RunShown.
    flags.HH = 1;
    dialogs.answers = {"5", "2", "0"};
    std::vector<std::string> during;
    dialogs.onAsk = [&](const DialogCall&) { during.push_back(shownValuesText(controller, ",")); };
    pump.everyPump = [&](int) { during.push_back(shownValuesText(controller, ",")); };
    click();
    // The three dialogs give three samples, so a fourth proves that the pump was sampled as well.
    // Without this check the loop could pass without having looked at the run itself.
    ASSERT_GT(during.size(), 3U);
    for (const std::string& seen : during)
        EXPECT_EQ(seen, "");
    EXPECT_NE(shownValuesText(controller, ","), "");
}

// The runs of a sweep as its step makes them: how many, from 1 V to the last Ub at most 30 V; a step
// that makes none is still told.
TEST(CurveAnnouncement, TellsTheRunsOfTheStep)
{
    struct Case {
        double STUF;
        const char* told;
    };
    // The runs start at 1 V and go up by the step while they stay within 30 V. A step of 4 gives
    // 1, 5 and so on to 29, which is 8 runs, as 33 would be too high. NaN has a case beside zero
    // and the negative step because an ordered comparison with it is false, so a check for "not
    // above zero" written as <= would let it through.
    const Case cases[] = {
        {1.0, "Kurve gezeichnet: Auffängerstrom Ia über Ub, 30 Läufe von 1 V bis 30 V. "
              "Die Messwerte stehen im Text des Bildes."},
        {4.0, "Kurve gezeichnet: Auffängerstrom Ia über Ub, 8 Läufe von 1 V bis 29 V. "
              "Die Messwerte stehen im Text des Bildes."},
        {3.5, "Kurve gezeichnet: Auffängerstrom Ia über Ub, 9 Läufe von 1 V bis 29 V. "
              "Die Messwerte stehen im Text des Bildes."},
        // 26 additions of 1.1 make a little more than 29.6, which is told as the sweep wrote it.
        {1.1, "Kurve gezeichnet: Auffängerstrom Ia über Ub, 27 Läufe von 1 V bis 29,6 V. "
              "Die Messwerte stehen im Text des Bildes."},
        {0.0, "Kurve gezeichnet."},
        {-1.0, "Kurve gezeichnet."},
        {std::numeric_limits<double>::quiet_NaN(), "Kurve gezeichnet."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curveAnnouncement(c.STUF), c.told) << c.STUF;
}

TEST_F(PictureText, AfterASweepHoldsTheCurvesTextsAndItsTable)
{
    menu.E9 = 1;
    // With E9 set the first answer is the step of Ub, followed by Ug and SE. A step of 2 therefore
    // gives the rows for 1 V, 3 V and so on.
    dialogs.answers = {"2", "2", "0"};
    click();
    ASSERT_EQ(controller.phase(), Phase::CurveShown);
    const std::string all = text();
    EXPECT_NE(all.find("Stoßerwartung SE = 0\nGegenspannung Ug = 2\n"), std::string::npos) << all;
    EXPECT_NE(all.find("0 5 10 15 20 25 30 35\n"), std::string::npos) << "the tick labels on one row";

    // One row per run, the same runs and counts as the clipboard's table.
    std::string expected = "Messwerte der Kurve, Ub in V und Ia:\n";
    for (const SweepRow& row : curveRows(controller.currents(), controller.entryVolts()))
        expected += "Ub " + valueText(row.UB, ",") + ": Ia " + std::to_string(row.IA) + "\n";
    EXPECT_EQ(shownValuesText(controller, ","), expected);
    // The expected table is built from the controller's own data, so two rows are also fixed by
    // hand: Ub 1 lies below the Ug of 2 and counts 0, Ub 3 lies above it and counts 27.
    EXPECT_NE(expected.find("Ub 1: Ia 0\nUb 3: Ia 27\n"), std::string::npos) << expected;
    EXPECT_TRUE(all.ends_with(expected));
}

TEST_F(PictureText, TheEndOfARunIsAnnouncedOnce)
{
    dialogs.answers = {"10.5", "2", "0"};
    click();
    ASSERT_EQ(announcements.size(), 1U);
    EXPECT_EQ(announcements[0], texts::spoken::runEnded(27, 0));
}

TEST_F(PictureText, ASweepIsAnnouncedOnceAtItsCurveNotAtEachRun)
{
    menu.E9 = 1;
    dialogs.answers = {"1.5", "2", "0"};
    std::size_t announcedBeforeCurve = 0;
    // Each pump before the curve overwrites the number, so the last one before the curve remains.
    // An announcement made after one of the earlier runs would show up here.
    pump.everyPump = [&](int) {
        if (controller.phase() != Phase::CurveShown)
            announcedBeforeCurve = announcements.size();
    };
    click();
    ASSERT_EQ(controller.phase(), Phase::CurveShown);
    EXPECT_EQ(announcedBeforeCurve, 0U);
    ASSERT_EQ(announcements.size(), 1U);
    // A step of 1.5 makes 20 runs, since 1 + 19 * 1.5 is 29.5 and one more step would pass 30.
    EXPECT_EQ(announcements[0], "Kurve gezeichnet: Auffängerstrom Ia über Ub, 20 Läufe von 1 V bis 29,5 V. "
                                "Die Messwerte stehen im Text des Bildes.");
}

TEST_F(PictureText, AnAnswerOutOfRangeIsAnnouncedBeforeItsDialogComesAgain)
{
    dialogs.answers = {"31", "10.5", "-1", "2", "0"};
    std::vector<std::size_t> announcedAtAsk;
    dialogs.onAsk = [&](const DialogCall&) { announcedAtAsk.push_back(announcements.size()); };
    click();
    // One entry for each dialog, holding the announcements made before it opened. The 31 is
    // refused, so the second dialog sees 1; 10.5 passes, so the third still sees 1; the -1 is
    // refused, so the fourth sees 2, and the dialog for SE sees 2 as well.
    ASSERT_EQ(announcedAtAsk, (std::vector<std::size_t>{0, 1, 1, 2, 2}));
    ASSERT_EQ(announcements.size(), 3U);
    EXPECT_EQ(announcements[0], "Die Eingabe liegt nicht zwischen 1 und 30. Bitte noch einmal eingeben.");
    EXPECT_EQ(announcements[1], "Die Eingabe liegt nicht zwischen 0 und 10. Bitte noch einmal eingeben.");
    // rfind with position 0 can match at the very start only, so this checks the beginning of the
    // text and leaves the counts after it open.
    EXPECT_EQ(announcements[2].rfind("Lauf beendet.", 0), 0U);
}

} // namespace
