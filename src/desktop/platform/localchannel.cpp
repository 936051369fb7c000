/*
 * Makes random channel names and checks their form; the two functions must agree, or askToShow
 * turns down a name the listener chose.
 */
#include "localchannel.h"

#include "localchannelname.h"

#include <QRandomGenerator>

#include <algorithm>

namespace zb::desktop {

QString newChannelName()
{
    // 128 bits from the system's source: nobody can take the name first.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString name = QStringLiteral("zechbold-");
    // Zero padding keeps the length fixed: 0x1f becomes 0000001f, and the whole name has 9 + 32
    // characters.
    for (quint32 word : words)
        name += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return name;
}

bool isChannelName(QStringView name)
{
    constexpr QStringView prefix = u"zechbold-";
    if (name.size() != prefix.size() + 32 || !name.startsWith(prefix))
        return false;
    // Upper-case digits fail, since newChannelName writes only lower case.
    return std::all_of(name.begin() + prefix.size(), name.end(),
        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace zb::desktop
