#pragma once

#include <memory>

#include <QStringList>

class QMCanvas;

// The settings of an export as the document keeps them for the next one: whether code and
// images are exported, its kind and resolution, the destinations and the single exported
// canvas (none: every canvas). An immutable value.
class QMExportSettings {
public:
    static std::shared_ptr<QMExportSettings> exportSettingsWithUrls(const QStringList &urls,
                                                                    const std::shared_ptr<QMCanvas> &canvas, int type,
                                                                    int resolution, bool exportCode, bool exportImages);
    static std::shared_ptr<QMExportSettings> exportSettingsWithUrl(const QString &url,
                                                                   const std::shared_ptr<QMCanvas> &canvas, int type,
                                                                   int resolution, bool exportCode, bool exportImages)
    {
        return exportSettingsWithUrls({url}, canvas, type, resolution, exportCode, exportImages);
    }

    bool exportCode() const { return m_exportCode; }
    bool exportImages() const { return m_exportImages; }
    int type() const { return m_type; }
    int resolution() const { return m_resolution; }
    const QStringList &urls() const { return m_urls; }
    const std::shared_ptr<QMCanvas> &canvas() const { return m_canvas; }
    bool exportAllCanvases() const { return !m_canvas; }

private:
    bool m_exportCode = false;
    bool m_exportImages = false;
    int m_type = 0;
    int m_resolution = 0;
    QStringList m_urls;
    std::shared_ptr<QMCanvas> m_canvas;
};
