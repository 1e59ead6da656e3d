// The input script: what each line turns into, and which lines are refused.
#include <gtest/gtest.h>

#include "platform/headless/script.h"

using namespace wf::plat;

namespace {

// Parses the text and records any failure as a non-fatal expectation carrying the parser's
// message, so a test keeps going and then sees a short or empty event list.
std::vector<ScriptEvent> Parse(const std::string& text) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(ParseScript(text, events, error)) << error;
    return events;
}

}  // namespace

TEST(InputScript, EachEventKind) {
    // Nine event lines give thirteen events: "press" becomes a down and an up, and "type a #b"
    // becomes four Text events, one for each character.
    auto ev = Parse(
        "# a comment line\n"
        "\n"
        "10 down 65\r\n"
        "30 up 65   # trailing comment\n"
        "40 press 27\n"
        "50 type a #b\n"
        "60 mouse 12.5 640\n"
        "70 mousedown 1\n"
        "80 mouseup 3\n"
        "90 close\n"
        "95 term\n");
    // The count is 1 down + 1 up + 2 press + 4 typed + 1 mouse + 1 mousedown + 1 mouseup + 1 close
    // + 1 term = 13; the comment and blank lines give nothing.
    ASSERT_EQ(ev.size(), 13u);
    EXPECT_EQ(ev[0].ms, 10u);
    EXPECT_EQ(ev[0].event.type, EventType::KeyDown);
    EXPECT_EQ(ev[0].event.code, 65);
    EXPECT_EQ(ev[1].event.type, EventType::KeyUp);
    // press: down now, up 20 ms later, sorted among the later events
    EXPECT_EQ(ev[2].ms, 40u);
    EXPECT_EQ(ev[2].event.type, EventType::KeyDown);
    // "type" keeps its text verbatim, '#' and spaces included
    std::string typed;
    // Events 3 to 6 are the four characters of "a #b", all at 50 ms, in the order they were
    // written.
    for (int i = 3; i < 7; ++i) {
        EXPECT_EQ(ev[i].ms, 50u);
        EXPECT_EQ(ev[i].event.type, EventType::Text);
        typed += char(ev[i].event.ch);
    }
    EXPECT_EQ(typed, "a #b");
    // The release from "40 press 27" lands at 40 + 20 = 60 and comes before the mouse line, which
    // is also at 60, because it was produced earlier and ties keep that order.
    EXPECT_EQ(ev[7].ms, 60u);
    EXPECT_EQ(ev[7].event.type, EventType::KeyUp);  // the release of the press at 40
    EXPECT_EQ(ev[7].event.code, 27);
    EXPECT_EQ(ev[8].event.type, EventType::MouseMove);
    EXPECT_FLOAT_EQ(ev[8].event.x, 12.5f);
    EXPECT_FLOAT_EQ(ev[8].event.y, 640.0f);
    EXPECT_EQ(ev[9].event.type, EventType::MouseDown);
    EXPECT_EQ(ev[10].event.code, 3);
    EXPECT_EQ(ev[11].event.type, EventType::Close);
    // "close" gives a Close event that does not end the script; only "term" sets terminate, on its
    // own event at 95.
    EXPECT_FALSE(ev[11].terminate);
    EXPECT_EQ(ev[12].ms, 95u);
    EXPECT_TRUE(ev[12].terminate);
}

TEST(InputScript, OutOfOrderLinesAreAppliedByTimeKeepingTies) {
    // The line at 5 moves to the front, and the two lines at 100 keep the order they had in the
    // file.
    auto ev = Parse("100 down 66\n5 down 65\n100 up 66\n");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].event.code, 65);
    EXPECT_EQ(ev[1].event.type, EventType::KeyDown);
    EXPECT_EQ(ev[2].event.type, EventType::KeyUp);
}

TEST(InputScript, MalformedLinesNameTheirLineNumber) {
    struct Case {
        const char* text;
        const char* lineTag;
    } cases[] = {
        {"10 down 65\nabc down 65\n", "line 2"},
        {"10 jump 3\n", "line 1"},
        {"\n\n10 down\n", "line 3"},
        {"10 down 300\n", "line 1"},
        {"10 down 0\n", "line 1"},
        {"10 down 6x\n", "line 1"},
        {"10 mouse 1\n", "line 1"},
        {"10 mouse nan 4\n", "line 1"},
        {"10 mousedown 4\n", "line 1"},
        {"10 close now\n", "line 1"},
        {"10 term 15\n", "line 1"},
        {"10 type\n", "line 1"},
        {"-5 down 65\n", "line 1"},
        {"10\n", "line 1"},
        {"99999999999999999999 down 65\n", "line 1"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, events, error)) << c.text;
        // Only the line tag is checked, so the wording of the message can change freely.
        EXPECT_NE(error.find(c.lineTag), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(InputScript, WrittenLinesReadBackAsTheSameEvents) {
    // One event of each kind the script can hold; the mouse move uses a fractional y of 200.25 to
    // check that it survives the trip through text.
    std::vector<Event> sent = {
        Event{EventType::KeyDown, 38}, Event{EventType::KeyUp, 38},     Event{EventType::MouseMove, 0, 320, 200.25f},
        Event{EventType::MouseDown, 2}, Event{EventType::MouseUp, 2}, Event{EventType::Close},
    };
    Event text{EventType::Text};
    text.ch = 'q';
    sent.push_back(text);
    std::string script;
    // Each event is written as a script line at 100 + i ms, so the parsed order is the same as the
    // written order.
    for (size_t i = 0; i < sent.size(); ++i) script += ScriptLine(100 + i, sent[i]) + "\n";
    auto back = Parse(script);
    ASSERT_EQ(back.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(back[i].ms, 100 + i);
        EXPECT_EQ(back[i].event.type, sent[i].type);
        EXPECT_EQ(back[i].event.code, sent[i].code);
        EXPECT_FLOAT_EQ(back[i].event.x, sent[i].x);
        EXPECT_FLOAT_EQ(back[i].event.y, sent[i].y);
        // Every field is compared, including fields a kind does not use, so those must read back
        // the same as well.
        EXPECT_EQ(back[i].event.ch, sent[i].ch);
    }
}
