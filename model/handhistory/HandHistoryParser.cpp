#include "model/handhistory/HandHistoryParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

struct HandHistoryPlayer {
    QString name;
    int seatNumber = 0;
    float stack = 0.0f;       // chips behind at the current point of the hand
    float roundBet = 0.0f;    // blinds, calls, bets and raises before the flop; antes stay out
    bool inHand = true;
    bool allIn = false;
};

struct PreflopHand {
    std::vector<HandHistoryPlayer> players;   // in the order of the seat lines
    QHash<QString, int> seatOf;               // name -> index into players
    float pot = 0.0f;
    int bigBlind = -1;                        // index of the player who posted the big blind
};

const QRegularExpression& FlopMarker()
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\*\\* FLOP \\*\\*\\*"));
    return pattern;
}

const QRegularExpression& ButtonLine()
{
    static const QRegularExpression pattern(QStringLiteral("Seat #(\\d+) is the button"));
    return pattern;
}

const QRegularExpression& SeatLine()
{
    static const QRegularExpression pattern(QStringLiteral("^Seat (\\d+): (.+) \\((\\d+) in chips\\)"));
    return pattern;
}

// "Name: verb [amount] [and is all-in]"; the name ends at the first ": ".
const QRegularExpression& ActionLine()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+?): (?:(folds|checks)"
        "|(posts the ante|posts small blind|posts big blind|calls|bets) (\\d+(?:\\.\\d+)?)"
        "|raises \\d+(?:\\.\\d+)? to (\\d+(?:\\.\\d+)?))"
        "( and is all-in)?\\s*$"));
    return pattern;
}

const QRegularExpression& UncalledLine()
{
    static const QRegularExpression pattern(
        QStringLiteral("^Uncalled bet \\((\\d+(?:\\.\\d+)?)\\) returned to (.+?)\\s*$"));
    return pattern;
}

// Every chip a player puts in goes into the pot; a player cannot pay more than he holds.
bool Pay(PreflopHand& hand, HandHistoryPlayer& player, float amount)
{
    player.stack -= amount;
    hand.pot += amount;
    return player.stack >= 0.0f;
}

bool ReadSeatLine(const QRegularExpressionMatch& seat, PreflopHand& hand)
{
    HandHistoryPlayer player;
    player.seatNumber = seat.captured(1).toInt();
    player.name = seat.captured(2).trimmed();
    player.stack = seat.captured(3).toFloat();
    if (hand.seatOf.contains(player.name))
        return false;
    hand.seatOf.insert(player.name, int(hand.players.size()));
    hand.players.push_back(player);
    return true;
}

bool ReadActionLine(const QRegularExpressionMatch& action, PreflopHand& hand)
{
    const auto seat = hand.seatOf.constFind(action.captured(1).trimmed());
    if (seat == hand.seatOf.constEnd())
        return false;
    HandHistoryPlayer& player = hand.players[size_t(*seat)];
    if (!action.captured(6).isEmpty())
        player.allIn = true;

    const QString verb = action.captured(2) + action.captured(3);
    if (verb == QLatin1String("folds")) {
        player.inHand = false;
        return true;
    }
    if (verb == QLatin1String("checks"))
        return true;
    if (verb == QLatin1String("posts the ante"))
        return Pay(hand, player, action.captured(4).toFloat());
    if (verb.isEmpty()) {   // a raise: the player's bet goes up to the second amount
        const float raisedTo = action.captured(5).toFloat();
        const float added = raisedTo - player.roundBet;
        player.roundBet = raisedTo;
        return added >= 0.0f && Pay(hand, player, added);
    }
    if (verb == QLatin1String("posts big blind") && hand.bigBlind < 0)
        hand.bigBlind = *seat;
    const float amount = action.captured(4).toFloat();
    player.roundBet += amount;
    return Pay(hand, player, amount);
}

bool ReadUncalledLine(const QRegularExpressionMatch& uncalled, PreflopHand& hand)
{
    const auto seat = hand.seatOf.constFind(uncalled.captured(2).trimmed());
    if (seat == hand.seatOf.constEnd())
        return false;
    HandHistoryPlayer& player = hand.players[size_t(*seat)];
    const float returned = uncalled.captured(1).toFloat();
    player.roundBet -= returned;
    return Pay(hand, player, -returned) && player.roundBet >= 0.0f;
}

// Seat and action lines from `start` on; other lines (headers, dealt cards, chat) change nothing.
bool ReadBody(const QStringList& lines, int start, PreflopHand& hand)
{
    for (int i = start; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QRegularExpressionMatch seat = SeatLine().match(line);
        if (seat.hasMatch()) {
            if (!ReadSeatLine(seat, hand))
                return false;
            continue;
        }
        const QRegularExpressionMatch action = ActionLine().match(line);
        if (action.hasMatch()) {
            if (!ReadActionLine(action, hand))
                return false;
            continue;
        }
        const QRegularExpressionMatch uncalled = UncalledLine().match(line);
        if (uncalled.hasMatch() && !ReadUncalledLine(uncalled, hand))
            return false;
    }
    return true;
}

// Index of the big blind among the seat lines. The hand history names him when he posts;
// otherwise he sits two seats after the button (one heads-up, where the button posts the
// small blind); without a button the second seat line is taken.
int BigBlindIndex(const PreflopHand& hand, std::optional<int> buttonSeat)
{
    if (hand.bigBlind >= 0)
        return hand.bigBlind;
    const int count = int(hand.players.size());
    const auto button = std::find_if(hand.players.begin(), hand.players.end(), [&](const HandHistoryPlayer& p) {
        return buttonSeat && p.seatNumber == *buttonSeat;
    });
    if (button == hand.players.end())
        return 1 % count;
    const int buttonIndex = int(button - hand.players.begin());
    return (buttonIndex + (count == 2 ? 1 : 2)) % count;
}

} // namespace

bool parse_flop_information(const QString& text, std::vector<float>& stacks, int* seats, float& pot)
{
    const int flop = text.indexOf(FlopMarker());
    if (flop < 0)
        return false;
    const QStringList lines = text.left(flop).split(QLatin1Char('\n'));

    // The hand that reaches the flop starts after the last button line before it, so that
    // earlier hands pasted with it are not read.
    int start = 0;
    std::optional<int> buttonSeat;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch button = ButtonLine().match(lines[i]);
        if (button.hasMatch()) {
            buttonSeat = button.captured(1).toInt();
            start = i + 1;
        }
    }

    PreflopHand hand;
    if (!ReadBody(lines, start, hand) || hand.players.size() < 2)
        return false;

    std::vector<int> stillIn;
    const int count = int(hand.players.size());
    const int firstToAct = (BigBlindIndex(hand, buttonSeat) + 1) % count;
    std::vector<float> flopStacks;
    for (int k = 0; k < count; ++k) {
        const HandHistoryPlayer& player = hand.players[size_t((firstToAct + k) % count)];
        if (player.inHand)
            stillIn.push_back(k);
        flopStacks.push_back(player.stack);
    }
    if (stillIn.size() != 2)
        return false;
    const auto isAllIn = [&](int position) { return hand.players[size_t((firstToAct + position) % count)].allIn; };
    if (isAllIn(stillIn[0]) && isAllIn(stillIn[1]))
        return false;

    stacks = std::move(flopStacks);
    seats[0] = stillIn[0];
    seats[1] = stillIn[1];
    pot = hand.pot;
    return true;
}
