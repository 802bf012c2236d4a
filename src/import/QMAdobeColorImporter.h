#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "import/QMImporter.h"

// Adobe colour swatch files (.aco) become named library colours, without canvas or graphics.
// The file is a sequence of sections until its end: a version (1 colours, 2 colours with
// names), a count and that many records of a colour space and four components, big-endian.
// Records in colour spaces other than RGB, HSB, CMYK and grey are skipped.
class QMAdobeColorImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMAdobeColorImporter"); }
    static QString mainUTI();
    static void registerImporterClass();

    QMAdobeColorImporter(const QByteArray &data, const QString &type, QMDocument &document);

    QString typeDescription() const override { return QStringLiteral("Adobe Colors"); }
    bool wantsCanvas() const override { return false; }
    // A file that ends inside a section raises; the run's failure names where it ended.
    void setup() override;
    bool import() override;

    // Opaque colours: 0 RGB and 1 HSB (components / 65535), 2 CMYK (1 − component / 65535),
    // 8 grey (component / 10000), 9 CMYK (component / 10000); none for other spaces.
    static std::optional<qm::Color> nsColorInSpace(int space, double w, double x, double y, double z);

    // Colours in the order they first appear, each with the name it was last given ("" for none).
    const std::vector<std::pair<qm::Color, QString>> &nsColorsToNames() const { return m_colorsToNames; }

private:
    std::vector<std::pair<qm::Color, QString>> m_colorsToNames;
};
