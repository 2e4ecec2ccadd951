/*
 * Produces the default character's two message files from fixed tables. messageTable writes one
 * line per table row, converted to code page 932, with each action name replaced by that action's
 * number in the Character. messageXml writes the sequence file in UTF-8, looking up each
 * sequence's frame range by stretch name and each pick mesh by name, then appends the
 * random-action list. Both throw std::logic_error as soon as a table names an action, stretch or
 * mesh the Character lacks, so the tables must be changed together with the character. Every text
 * goes through checkScannedText before it is written.
 */
#include "MessageFiles.h"

#include <stdexcept>

#include "Cp932.h"

namespace plimbo::makedefault {

namespace {

// One row of the message table; `seconds` is written unchanged, and a negative `hour` is written
// as '*'.
struct TableLine {
    const char* action;  // action name, or "-" for the greeting shown once at start
    int seconds;
    int hour;  // -1: any hour
    const char* text;
};

// "\n" in a text is a line break in the balloon; HH and MM become the time.
const TableLine kTable[] = {
    {"-", 6, -1, "こんにちは！ ぷりんぼだよ。\\nきょうも いっしょに すごそうね。"},
    {"idle", 5, -1, "ぷるぷる…。"},
    {"idle", 5, -1, "カラメルのところが チャームポイントなの。"},
    {"idle", 5, -1, "のんびり いこうね。"},
    {"idle", 5, -1, "いまは HH時MM分だよ。"},
    {"idle", 6, 7, "おはよう！ あさごはん たべた？"},
    {"idle", 6, 8, "おはよう。きょうも いちにち がんばろうね！"},
    {"idle", 6, 10, "HH:MM。そろそろ ひと息 いれよっか。"},
    {"idle", 6, 12, "おひるだね。デザートに プリンは いかが？"},
    {"idle", 6, 13, "おなか いっぱい？ ちょっと ひとやすみしよう。"},
    {"idle", 6, 14, "ぽかぽかして ねむくなる じかんだね。"},
    {"idle", 6, 15, "3時の おやつの じかんだよ！"},
    {"idle", 6, 17, "もうすぐ ゆうがただね。あと ちょっと！"},
    {"idle", 6, 18, "ゆうがただね。きょうも おつかれさま。"},
    {"idle", 6, 19, "ばんごはん なにかな？ デザートは プリンがいいな。"},
    {"idle", 6, 20, "HH:MM。ゆっくり できてる？"},
    {"idle", 6, 21, "そろそろ おやすみの じゅんびかな？"},
    {"idle", 6, 22, "HH時MM分。よいこは もう ねるじかんだよ。"},
    {"idle", 6, 23, "まだ おきてるの？ むりしないでね。"},
    {"idle", 6, 0, "よふかしさんだね。HH時MM分だよ。"},
    {"idle", 6, 1, "ふわぁ…ねむいよう。"},
    {"wave", 4, -1, "やっほー！"},
    {"wave", 4, -1, "おーい、げんき？"},
    {"jump", 4, -1, "ぴょーん！"},
    {"jump", 4, -1, "ぷるんっ！"},
    {"nod", 4, -1, "うんうん、わかるよ。"},
    {"nod", 4, -1, "なるほどね。"},
    {"lookaround", 5, -1, "きょろきょろ…\\nなにか おもしろいこと ないかな？"},
    {"dance", 5, -1, "ぷりん ぷりん♪"},
    {"dance", 5, -1, "いっしょに おどろうよ♪"},
    {"spin", 4, -1, "くるりん！"},
    {"jiggle", 4, -1, "ぷるぷるっ！ ゆれちゃう～"},
    {"head", 5, -1, "えへへ、なでなで うれしいな。"},
    {"head", 5, -1, "もっと なでても いいよ？"},
    {"belly", 4, -1, "きゃっ、くすぐったい！"},
    {"arm_L", 4, -1, "あくしゅ？ よろしくね！"},
    {"arm_R", 4, -1, "おてて つかまれちゃった。"},
    {"mail", 6, -1, "あっ、メールが とどいたよ！\\nはやく よんでみて。"},
    {"greeting", 5, -1, "きょうも よろしくね！"},
};

// Escapes the four characters that could break element text or a double-quoted attribute, working
// byte by byte. Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so they never match
// these cases and pass through unchanged.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string messageTable(const Character& character) {
    std::string out;
    // The header comment is converted too, so the whole table is in one encoding.
    out += toCp932(
        "# Messages of the default character: action number (- for the greeting\n"
        "# shown once at start), seconds on screen, hour of day (* for any hour),\n"
        "# then the text. Lines that start with anything else are skipped.\n");
    for (const TableLine& line : kTable) {
        std::string number = "-";
        // The greeting row keeps '-' as its number; every other row must name an existing action,
        // or the whole table fails with that name in the message.
        if (std::string(line.action) != "-") {
            const ActionPlan* action = character.findAction(line.action);
            if (action == nullptr) {
                throw std::logic_error(std::string("message for a missing action: ") + line.action);
            }
            number = std::to_string(action->number);
        }
        const std::string hour = line.hour < 0 ? "*" : std::to_string(line.hour);
        const std::string text = toCp932(line.text);
        // Each row's text is checked in both its source form and its code page 932 form before the
        // row is written.
        checkScannedText(line.text, text);
        // Fields are separated by single spaces, e.g. a 'wave' row comes out as the wave action's
        // number, then '4 *', then the text; the hour-7 idle row gives the idle number, then '6
        // 7', then its text.
        out += number + ' ' + std::to_string(line.seconds) + ' ' + hour + ' ' + text + '\n';
    }
    return out;
}

namespace {

struct Message {
    int frame;  // tenths of a second on screen
    const char* text;
};

// `name` and `pick` are dereferenced as strings, so they hold empty strings rather than null;
// `before`, `random` and `after` are written in that order.
struct Sequence {
    const char* name;  // empty for the sequence tied to a pick proxy
    const char* pick;
    const char* stretch;
    std::vector<Message> before;
    std::vector<Message> random;
    std::vector<Message> after;
};

// Each `stretch` must match the name of one of the character's SequenceStretch entries. The last
// entry has no name, so it is tied only to its pick mesh and stays out of the random-action list.
const Sequence kSequences[] = {
    {"chat_weather",
     "",
     "chat",
     {{35, "ねえねえ、きょうは どんな 一日に なりそう？"}},
     {{35, "はれたら おさんぽ したいな。"},
      {35, "あめの日は おうちで ごろごろ。"},
      {35, "くもりの日も わるくないよね。"}},
     {}},
    {"chat_pudding",
     "",
     "chat",
     {{30, "プリンの ひみつ、おしえてあげる。"}},
     {{40, "カラメルは ちょっぴり にがいのが おいしいの。"},
      {40, "つめたく ひやすと\\nぷるんぷるんに なるんだよ。"},
      {40, "たまごと ミルクと おさとうで できてるの。"}},
     {}},
    {"sleepy",
     "",
     "sleepy",
     {{25, "ふわぁ…。"}},
     {{40, "ちょっと ねむく なってきちゃった。"}, {40, "あったかくて うとうと…。"}},
     {{25, "はっ！ ねてないよ？"}}},
    {"",
     "pick_belly",
     "tickle",
     {{25, "きゃはは！ くすぐったいよう！"}},
     {{30, "おなかは よわいの！"}, {30, "もう、いたずらっこ なんだから。"}},
     {}},
};

// Entries of the random-action list that name no sequence let the data
// file's own idle chain run instead (with its random actions and sounds);
// with 57 of them beside the 3 chats, one action end in 20 (about once a
// minute, as the idle loop lasts 3 seconds) starts a chat.
constexpr int kIdleEntries = 57;

// The XML gets the escaped UTF-8 text; the code page 932 form is made only for checkScannedText
// and then dropped.
void appendMessages(std::string& out, const std::vector<Message>& messages, const char* indent) {
    for (const Message& m : messages) {
        checkScannedText(m.text, toCp932(m.text));
        out += std::string(indent) + "<msg frame=\"" + std::to_string(m.frame) + "\">" +
               escapeXml(m.text) + "</msg>\n";
    }
}

}  // namespace

std::string messageXml(const Character& character) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Message sequences of the default character. A sequence plays the frames\n"
        "     start to end and shows its messages one after the other (frame: tenths\n"
        "     of a second); a random element shows one of its messages. \"pick\" ties a\n"
        "     sequence to the pick proxy mesh of that name, \"name\" lets the random\n"
        "     actions below choose it. In texts, \\n breaks the line. -->\n"
        "<plimbo>\n";
    for (const Sequence& s : kSequences) {
        const SequenceStretch* stretch = nullptr;
        // The loop does not stop at the first match, so if two stretches share a name the last one
        // is used.
        for (const auto& candidate : character.stretches) {
            if (candidate.name == s.stretch) {
                stretch = &candidate;
            }
        }
        if (stretch == nullptr) {
            throw std::logic_error(std::string("sequence without frames: ") + s.stretch);
        }
        out += "  <sequence";
        // An empty name writes no name attribute, and the same test below keeps such a sequence
        // out of the random-action list.
        if (*s.name != '\0') {
            out += std::string(" name=\"") + s.name + "\"";
        }
        if (*s.pick != '\0') {
            // A pick mesh must exist in the character, or generation stops.
            if (character.findMesh(s.pick) == nullptr) {
                throw std::logic_error(std::string("sequence for a missing mesh: ") + s.pick);
            }
            out += std::string(" pick=\"") + s.pick + "\"";
        }
        out += " start=\"" + std::to_string(stretch->start) + "\" end=\"" +
               std::to_string(stretch->end) + "\">\n";
        appendMessages(out, s.before, "    ");
        // The random element is written only when it has messages; before and after messages are
        // written bare, and an empty list writes nothing.
        if (!s.random.empty()) {
            out += "    <random>\n";
            appendMessages(out, s.random, "      ");
            out += "    </random>\n";
        }
        appendMessages(out, s.after, "    ");
        out += "  </sequence>\n";
    }
    out +=
        "  <!-- One entry is chosen whenever an action ends. Entries named \"idle\" name\n"
        "       no sequence: the character then goes on with its idle loop and its\n"
        "       own random actions, so the chats above come only now and then. -->\n";
    out += "  <randomaction>\n";
    // Each named sequence goes in once, ahead of the idle entries, so with three named sequences
    // and 57 idle entries the list has 60 entries.
    for (const Sequence& s : kSequences) {
        if (*s.name != '\0') {
            out += std::string("    <play name=\"") + s.name + "\"/>\n";
        }
    }
    for (int i = 0; i < kIdleEntries; ++i) {
        out += "    <play name=\"idle\"/>\n";
    }
    out += "  </randomaction>\n</plimbo>\n";
    return out;
}

}  // namespace plimbo::makedefault
