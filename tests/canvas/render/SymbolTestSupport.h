#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "RenderTestSupport.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "document/QMCanvasSymbolCompiler.h"

// A stand-in for compiled symbol drawing until the bytecode interpreter takes its place:
// a canvas "compiles" into the rectangles (provider coordinates) and nested symbols the test
// gives it, and the runner draws those, asking its interpreter context for the nested ones
// as compiled drawing does.
struct FakeBytecode : qm::Object {
    struct Box {
        qm::Rect rect;
        qm::Color color;
    };
    struct Nested {
        QString providerKey;
        qm::Rect box; // the nested instance, scaled from the nested provider's size
        qm::Size providerSize;
    };
    std::vector<Box> boxes;
    std::vector<Nested> nested;
};

class FakeSymbolCompiler : public QMCanvasSymbolCompiler {
public:
    FakeSymbolCompiler()
    {
        QMCanvasSymbolCompiler::registerCompiler(this);
        QMDocumentRenderer::setBytecodeRunner([this](const qm::Object &bytecode, qm::DrawingContext &context,
                                                     const QMDocumentRenderer::ParameterValues &parameters,
                                                     double displayScale, bool flipped,
                                                     const QMDocumentRenderer &interpreterContext, bool) {
            run(bytecode, context, parameters, displayScale, flipped, interpreterContext);
        });
    }
    ~FakeSymbolCompiler() override
    {
        QMCanvasSymbolCompiler::registerCompiler(nullptr);
        QMDocumentRenderer::setBytecodeRunner(nullptr);
    }

    // What the canvas compiles into from now on (its cache is emptied).
    void setProgram(QMCanvas &canvas, std::vector<FakeBytecode::Box> boxes, std::vector<FakeBytecode::Nested> nested = {})
    {
        auto program = std::make_shared<FakeBytecode>();
        program->boxes = std::move(boxes);
        program->nested = std::move(nested);
        programs[canvas.key()] = program;
        canvas.invalidateSymbolCache();
    }

    std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) override
    {
        const auto it = programs.find(canvas.key());
        return it == programs.end() ? nullptr : it->second;
    }
    void runBytecode(const std::shared_ptr<qm::Object> &, qm::DrawingContext &, qm::ColorSpace,
                     std::map<QString, qm::Value>, double, bool, qm::Object &, bool) override
    {
    }
    std::shared_ptr<qm::Object> interpreterContextWithDocument(QMDocument &) override { return nullptr; }

    // One entry per run: the program and the address of the parameters it was given.
    struct Run {
        const qm::Object *program;
        const void *parameters;
        bool flipped;
    };
    std::vector<Run> runs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runs;
    }
    std::map<std::uint64_t, std::shared_ptr<FakeBytecode>> programs;

private:
    void run(const qm::Object &bytecode, qm::DrawingContext &context, const QMDocumentRenderer::ParameterValues &parameters,
             double displayScale, bool flipped, const QMDocumentRenderer &interpreterContext)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_runs.push_back({&bytecode, &parameters, flipped});
        }
        const auto &program = static_cast<const FakeBytecode &>(bytecode);
        for (const FakeBytecode::Box &box : program.boxes) {
            context.setFillColor(box.color);
            context.fillRect(box.rect);
        }
        for (const FakeBytecode::Nested &nested : program.nested) {
            context.saveGState();
            context.translateCTM(nested.box.minX(), nested.box.minY());
            context.scaleCTM(nested.box.width() / nested.providerSize.width,
                             nested.box.height() / nested.providerSize.height);
            interpreterContext.drawSymbolWithIdentifier(nested.providerKey, context, parameters, displayScale, flipped);
            context.restoreGState();
        }
    }

    mutable std::mutex m_mutex;
    std::vector<Run> m_runs;
};

// Canvases on the test's desk that serve as symbol providers.
class SymbolRenderTest : public RenderTest {
protected:
    std::shared_ptr<QMCanvas> addProvider(const QString &name, qm::Size size)
    {
        auto provider = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(provider);
        provider->setName(name);
        setCanvasSize(size.width, size.height, provider.get());
        return provider;
    }
    static QString keyOf(const QMCanvas &provider) { return provider.symbolProviderID()->key(); }
    std::shared_ptr<QMSymbol> addSymbol(QMCanvas &host, const QMCanvas &provider, const qm::Rect &frame)
    {
        auto symbol = QMSymbol::symbolWithCanvas(&host);
        symbol->setFrame(frame);
        host.rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider.symbolProviderID());
        commit();
        return symbol;
    }
    FakeSymbolCompiler compiler;
};
