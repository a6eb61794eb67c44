#include "updater/CommandLine.h"

namespace {

enum class SplitState { BetweenArguments, InArgument, InQuotes };

} // namespace

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    SplitState state = SplitState::BetweenArguments;
    bool escaped = false;
    for (const QChar c : commandLine) {
        if (!escaped && c == QLatin1Char('\\')) {
            escaped = true;
            continue;
        }
        const bool quote = !escaped && c == QLatin1Char('"');
        const bool space = !escaped && c.isSpace();
        escaped = false;
        switch (state) {
        case SplitState::BetweenArguments:
            if (quote) {
                state = SplitState::InQuotes;
            } else if (!space) {
                current += c;
                state = SplitState::InArgument;
            }
            break;
        case SplitState::InArgument:
            if (space) {
                arguments.append(current);
                current.clear();
                state = SplitState::BetweenArguments;
            } else if (quote) {
                state = SplitState::InQuotes;
            } else {
                current += c;
            }
            break;
        case SplitState::InQuotes:
            if (quote)
                state = current.isEmpty() ? SplitState::BetweenArguments : SplitState::InArgument;
            else
                current += c;
            break;
        }
    }
    // A trailing lone backslash is dropped, and an unclosed quote keeps what it gathered.
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
}
