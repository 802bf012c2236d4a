#pragma once

#include <functional>
#include <optional>

#include "import/QMImporter.h"

// EPS files and Illustrator clipboard data: Ghostscript renders the input into a one-page
// PDF of its bounding box, which the PDF importer then imports inside this importer's run.
// Ghostscript runs as a child without a shell, in a temporary folder it alone reads and
// writes (its own scratch files included), under -dSAFER, limits of time, processor time,
// address space and output size, and ends after the first page. It is killed when the import
// is cancelled and when this program ends; the folder goes with the run, and with the program
// when a termination signal ends it during the run.
class QMEPSImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMEPSImporter"); }
    static QString mainUTI();
    // Registers the class at its place in the importer registry (after SVG).
    static void registerImporterClass();

    // Ghostscript's time limit in milliseconds (6 s unless changed); its processor time is
    // bounded by the same.
    static int timeLimit();
    static void setTimeLimit(int milliseconds);
    // The address space Ghostscript may take.
    static constexpr quint64 kAddressSpaceLimit = quint64(384) << 20;
    // The largest PDF Ghostscript may write.
    static constexpr quint64 kOutputSizeLimit = quint64(64) << 20;
    // The wall-clock time a run may take at most, whatever its processor limit: on a loaded
    // machine a program can wait for a processor far longer than it runs.
    static constexpr int kWallTimeLimit = 10'000;
    // The folder template of a run: the process id tells the folders of ended programs (a
    // program killed outright cannot remove its own), which the next run removes.
    static QString temporaryFolderTemplate();
    // Removes the folders of runs whose program has ended; the first run of a program does.
    static void removeFoldersOfEndedRuns();
    // The PDF Ghostscript makes of the PostScript, or none when it fails, times out, is
    // cancelled (polled every tick of about 0.1 s) or writes no page, with the reason as a
    // sentence. A DOS EPS binary header is taken off first.
    static std::optional<QByteArray> renderPDF(const QByteArray &postScript, const std::function<bool()> &tick = {},
                                               QString *reason = nullptr);

    QMEPSImporter(const QByteArray &data, const QString &type, QMDocument &document);

    QString typeDescription() const override { return QMImporter::typeDescription() + QStringLiteral(" Image"); }
    void setup() override;
    qm::Size size() const override { return m_PDFSize; }
    bool wantsCanvas() const override { return false; }
    bool import() override;

    const QByteArray &PDFData() const { return m_PDFData; }

private:
    QByteArray m_PDFData;
    qm::Size m_PDFSize;
};
