/*
 * Draws the canvas view through OpenGL. initializeGL builds one shader program and the overlay's
 * texture, and the program's name doubles as the sign that the surface is ready. Tiles create and
 * fill their textures through QMCanvasGLTextures, which makes the widget's context current before
 * its GL calls. paintGL then brings the tiles up to date, draws them as quads clipped to their
 * canvas and blends the interface overlay on top.
 */
#include "canvas/view/QMCanvasGLSurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>

#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "platform/DrawingContext.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

// The tiles' textures, created, filled and deleted in the surface's context on the thread of
// the rendering pass. Tiles may outlive the surface: then there is nothing left to delete.
class QMCanvasGLTextures : public QMRegionTextures {
public:
    explicit QMCanvasGLTextures(QMCanvasGLSurface *surface) : m_surface(surface) {}

    std::uint32_t createTexture() override
    {
        // 0 is no texture name in OpenGL; upload, destroyTexture and paintGL skip it.
        if (!current())
            return 0;
        GLuint texture = 0;
        m_surface->glGenTextures(1, &texture);
        m_surface->glBindTexture(GL_TEXTURE_2D, texture);
        // This filter reads the mipmap levels, so the texture is not complete for sampling until
        // upload has generated them.
        m_surface->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        m_surface->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_surface->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_surface->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    }
    void destroyTexture(std::uint32_t texture) override
    {
        if (texture && current()) {
            const GLuint name = texture;
            m_surface->glDeleteTextures(1, &name);
        }
    }
    void upload(const QMRegion &region) override
    {
        const auto &bitmap = region.bitmap();
        if (!region.texture() || !bitmap || !current())
            return;
        m_surface->glBindTexture(GL_TEXTURE_2D, region.texture());
        m_surface->uploadBitmap(bitmap->pixels(), bitmap->pixelWidth(), bitmap->pixelHeight(), bitmap->stride());
        // The smaller levels derive from the full-size image and must be rebuilt after it changes,
        // or zoomed-out views would show the old picture.
        m_surface->glGenerateMipmap(GL_TEXTURE_2D);
    }
    void finish() override
    {
        if (current())
            m_surface->glFinish();
    }

private:
    bool current() const
    {
        // The QPointer turns null when the widget is destroyed, and before initializeGL has
        // succeeded there is no program; in both cases callers make no GL call.
        if (!m_surface || !m_surface->isReady())
            return false;
        // The context stays current afterwards, as the caller's GL calls follow directly.
        m_surface->makeCurrent();
        return true;
    }
    QPointer<QMCanvasGLSurface> m_surface;
};

namespace {
// Takes positions in widget units with y downwards and maps them to clip space with y upwards: for
// a size of 200 x 100, (0, 0) becomes (-1, 1) and (200, 100) becomes (1, -1).
const char *const kVertexShader = R"(
attribute vec2 position;
attribute vec2 textureCoordinate;
uniform vec2 size;
varying vec2 coordinate;
void main()
{
    coordinate = textureCoordinate;
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0, 0.0, 1.0);
}
)";
const char *const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D image;
varying vec2 coordinate;
void main()
{
    gl_FragColor = texture2D(image, coordinate);
}
)";
} // namespace

QMCanvasGLSurface::QMCanvasGLSurface(QMCanvasView *view)
    : QOpenGLWidget(view), m_view(view), m_textures(std::make_shared<QMCanvasGLTextures>(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QMCanvasGLSurface::~QMCanvasGLSurface()
{
    // Names can be deleted only with their context current; a surface that never became ready
    // skips this.
    if (isReady()) {
        makeCurrent();
        glDeleteTextures(1, &m_overlayTexture);
        glDeleteProgram(m_program);
        doneCurrent();
    }
}

bool QMCanvasGLSurface::isAvailable()
{
    // Checked first, so it wins when both variables are set.
    if (qEnvironmentVariableIsSet("QM_CANVAS_VIEW_NO_GL"))
        return false;
    // The offscreen and minimal platforms may hand out a GLX context when DISPLAY is set, but
    // cannot show a QOpenGLWidget: only a platform with windows of its own draws through GL.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    // Comes after the trial context, so the variable admits a slow renderer but cannot force GL
    // where no context can be made current.
    if (qEnvironmentVariableIsSet("QM_CANVAS_VIEW_GL"))
        return true;
    // A renderer without a graphics processor composes and sends the whole window for every
    // frame (70 ms for a 1280 x 820 window, where painting sends only what changed in 5 ms).
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // A missing renderer string becomes an empty name, which matches none of the software
    // renderers and so counts as available.
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    for (const char *software : {"llvmpipe", "softpipe", "software", "swrast"})
        if (name.contains(software))
            return false;
    return true;
}

void QMCanvasGLSurface::initializeGL()
{
    initializeOpenGLFunctions();
    const auto compile = [this](GLenum kind, const char *source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A shader that failed to compile shows up here as well, since the program cannot link with
    // it. m_program then stays 0 and paintGL draws only the background.
    if (!linked) {
        glDeleteProgram(program);
        return;
    }
    m_positionLocation = glGetAttribLocation(program, "position");
    m_textureCoordinateLocation = glGetAttribLocation(program, "textureCoordinate");
    m_sizeLocation = glGetUniformLocation(program, "size");
    glGenTextures(1, &m_overlayTexture);
    glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Set last and before the signal, so isReady() is already true for whoever answers ready().
    m_program = program;
    emit ready();
}

// Rows top first, as the bitmaps keep them; any width (alignment 1, the row length given).
void QMCanvasGLSurface::uploadBitmap(const std::uint8_t *pixels, int width, int height, int stride)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The stride is in bytes and GL counts pixels of 4 bytes: a 100-pixel row with a stride of 416
    // gives a row length of 104.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // The row length is state of the context and would otherwise skew later uploads that do not
    // set it.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Needs the program in use, its size set and both attribute arrays enabled, as paintGL does.
// Corners run around the rectangle from the top left, the order a triangle fan needs.
void QMCanvasGLSurface::drawQuad(const QRectF &r, const QRectF &t)
{
    const GLfloat positions[] = {GLfloat(r.left()),  GLfloat(r.top()),    GLfloat(r.right()), GLfloat(r.top()),
                                 GLfloat(r.right()), GLfloat(r.bottom()), GLfloat(r.left()),  GLfloat(r.bottom())};
    const GLfloat coordinates[] = {GLfloat(t.left()),  GLfloat(t.top()),    GLfloat(t.right()), GLfloat(t.top()),
                                   GLfloat(t.right()), GLfloat(t.bottom()), GLfloat(t.left()),  GLfloat(t.bottom())};
    // GL reads these local arrays during glDrawArrays, so the draw must happen before they go out
    // of scope.
    glVertexAttribPointer(GLuint(m_positionLocation), 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLuint(m_textureCoordinateLocation), 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void QMCanvasGLSurface::paintGL()
{
    // Tells the view that painting ended on every way out, including the early return below.
    struct AtEnd {
        QMCanvasView *view;
        ~AtEnd() { view->paintDidEnd(); }
    } atEnd{m_view};
    // Runs before the drawing state is set up, because filling tiles changes the bound texture.
    m_view->renderRegionsIfNeeded();
    const qm::Color background = QMCanvasView::backgroundColor();
    glClearColor(GLfloat(background.red), GLfloat(background.green), GLfloat(background.blue), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!isReady())
        return;
    const double s = devicePixelRatioF();
    // The viewport is in device pixels while the shader's size stays in widget units: 800 units at
    // a ratio of 2 give a viewport of 1600 and a size of 800.
    glViewport(0, 0, GLsizei(width() * s), GLsizei(height() * s));
    glUseProgram(m_program);
    glUniform2f(m_sizeLocation, GLfloat(width()), GLfloat(height()));
    glEnableVertexAttribArray(GLuint(m_positionLocation));
    glEnableVertexAttribArray(GLuint(m_textureCoordinateLocation));
    glActiveTexture(GL_TEXTURE0);

    const QMDocument *document = m_view->document();
    // Smoothing applies only in display mode 2 and above a zoom of 1; otherwise enlarged pixels
    // keep hard edges.
    const bool smooth = document && document->displayMode() == 2 && m_view->zoom() > 1;
    const qm::Rect visible = m_view->geometry()->visibleViewRect();
    glEnable(GL_SCISSOR_TEST);
    for (QMCanvas *canvas : m_view->canvasesOrderedForRendering()) {
        const qm::Rect shown = m_view->geometry()->viewRectForModelRect(qm::Rect(qm::Point(), canvas->size()), *canvas);
        if (!shown.intersects(visible))
            continue;
        const auto found = m_view->canvasRegions().find(canvas->key());
        if (found == m_view->canvasRegions().end())
            continue;
        const QRectF clip = m_view->widgetRectForViewRect(shown);
        // Rounded outwards, so a canvas edge that falls inside a device pixel still gets that
        // pixel.
        const auto x0 = GLint(std::floor(clip.left() * s)), x1 = GLint(std::ceil(clip.right() * s));
        // The scissor box counts y from the bottom: in a widget 600 high at scale 1, a clip from
        // 100 to 300 gives y0 = 300 and y1 = 500.
        const auto y0 = GLint(std::floor((height() - clip.bottom()) * s)), y1 = GLint(std::ceil((height() - clip.top()) * s));
        glScissor(x0, y0, x1 - x0, y1 - y0);
        for (const auto &region : found->second) {
            if (!region->texture() || region->isEmpty)
                continue;
            glBindTexture(GL_TEXTURE_2D, region->texture());
            // The filter belongs to the texture, not to the frame, so it is set again in case the
            // zoom or display mode has changed.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
            const qm::Rect area = m_view->geometry()->viewRectForModelRect(region->bitmapRect(), *canvas);
            drawQuad(m_view->widgetRectForViewRect(area), QRectF(0, 0, 1, 1));
        }
    }
    // The overlay covers the whole widget and would otherwise be cut to the last canvas drawn.
    glDisable(GL_SCISSOR_TEST);

    if (m_view->drawsInterfaceOverlay())
        if (const auto overlay = m_view->renderInterfaceOverlay()) {
            glBindTexture(GL_TEXTURE_2D, m_overlayTexture);
            uploadBitmap(overlay->pixels(), overlay->pixelWidth(), overlay->pixelHeight(), overlay->stride());
            glEnable(GL_BLEND);
            // These factors treat the overlay's colours as already multiplied by their alpha;
            // scaling them by alpha again would darken soft edges.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            drawQuad(QRectF(0, 0, width(), height()), QRectF(0, 0, 1, 1));
            glDisable(GL_BLEND);
        }
    glDisableVertexAttribArray(GLuint(m_positionLocation));
    glDisableVertexAttribArray(GLuint(m_textureCoordinateLocation));
}
