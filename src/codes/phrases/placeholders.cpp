#include "codes/phrases/placeholders.h"

namespace {

QString placeholderOf(const QString &label)
{
    return QLatin1Char('[') + label + QLatin1Char(']');
}

} // namespace

QString fillPlaceholders(QString text, const ShownNotes &notes)
{
    for (const ShownNote &note : notes)
        if (note.label)
            text.replace(placeholderOf(*note.label), note.value);
    return text;
}

bool holdsPlaceholder(const QString &text, const ShownNotes &notes)
{
    for (const ShownNote &note : notes)
        if (note.label && text.contains(placeholderOf(*note.label)))
            return true;
    return false;
}
