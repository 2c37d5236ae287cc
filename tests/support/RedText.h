#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// The red stretches of a rich text view (the highlighted sequons), joined by "|".
inline QString redText(const QTextDocument *document)
{
    QStringList red;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().foreground().color() == QColor(0xff, 0, 0))
                red << fragment.text();
        }
    }
    return red.join(QLatin1Char('|'));
}
