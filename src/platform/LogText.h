#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// Text from outside (a network peer, a file) made fit for one log line: control characters
// and the bidirectional controls escaped ("\\n", "\\u001b", "\\u202e"), and what lies past
// maxLength characters replaced by "…".
QString printableForLog(QStringView text, qsizetype maxLength = 256);

} // namespace qm
