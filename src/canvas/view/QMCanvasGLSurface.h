#pragma once

#include <memory>

#include <QOpenGLFunctions>
#include <QOpenGLWidget>

class QMCanvasView;
class QMRegionTextures;

// The canvas view's picture through OpenGL: one textured quad per tile (textures uploaded by
// the rendering pass as BGRA, mipmapped for zoomed-out views) and the interface overlay as
// one more texture blended over them. It covers the view and leaves input to it.
class QMCanvasGLSurface : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit QMCanvasGLSurface(QMCanvasView *view);
    ~QMCanvasGLSurface() override;

    // Textures in this widget's context; tiles made before the context existed have none.
    const std::shared_ptr<QMRegionTextures> &textures() const { return m_textures; }
    bool isReady() const { return m_program != 0; }
    // Whether this machine draws OpenGL on a graphics processor (QM_CANVAS_VIEW_GL accepts a
    // software renderer too; QM_CANVAS_VIEW_NO_GL refuses any).
    static bool isAvailable();

signals:
    void ready();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    friend class QMCanvasGLTextures;
    void drawQuad(const QRectF &widgetRect, const QRectF &texture);
    void uploadBitmap(const std::uint8_t *pixels, int width, int height, int stride);

    QMCanvasView *m_view;
    std::shared_ptr<QMRegionTextures> m_textures;
    unsigned m_program = 0;
    unsigned m_overlayTexture = 0;
    int m_positionLocation = -1;
    int m_textureCoordinateLocation = -1;
    int m_sizeLocation = -1;
};
