// Refreshing the object browser for a canvas of 5,000 graphics (the tree reset, its expansion
// restored and the visible rows painted) beside a QTreeView over a QStandardItemModel of the
// same rows rebuilt and painted. Counter `ratio` is the browser's time over the plain tree's;
// the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include "WidgetBenchSupport.h"
#include "BenchSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/browsers/QMGroupsOutlineView.h"
#include "ui/browsers/QMObjectBrowserViewController.h"

namespace {

constexpr int kGraphics = 5000;

void BM_ObjectBrowserRefreshAgainstPlainTree(benchmark::State &state)
{
    benchApplication();
    setUpDocumentsThatDraw();
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    const auto fill = document->library()->addColorWithName(QStringLiteral("Fill"), qm::Color::rgb(1, 0, 0));
    // Fifty groups of a hundred rectangles under the root.
    QMGroup::Graphics groups;
    for (int g = 0; g < kGraphics / 100; ++g) {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName(QStringLiteral("Group %1").arg(g));
        QMGroup::Graphics members;
        for (int i = 0; i < 100; ++i) {
            auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
            rect->setName(QStringLiteral("Rectangle %1").arg(g * 100 + i));
            rect->setFrame({double(i % 40) * 10, double(g) * 10, 8, 8});
            rect->setFill(fill);
            members.push_back(rect);
        }
        group->addGraphics(members);
        groups.push_back(group);
    }
    canvas->rootGroup()->addGraphics(groups);
    QMObjectBrowserViewController browser(document.get(), nullptr);
    browser.resize(260, 800);
    browser.setDesk(document->desks().front());
    browser.show();
    // Thumbnails are drawn once and kept by the graphics: both sides start with them made.
    browser.groupsOutlineView()->grab();

    QStandardItemModel model;
    QTreeView plain;
    plain.setModel(&model);
    plain.resize(browser.groupsOutlineView()->size());
    plain.show();
    const auto fillPlain = [&] {
        model.clear();
        auto *root = new QStandardItem(canvas->name());
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            auto *groupRow = new QStandardItem((*it)->name());
            const auto &members = (*it)->asGroup()->shapesAndGroups();
            QList<QStandardItem *> rows;
            for (auto m = members.rbegin(); m != members.rend(); ++m)
                rows << new QStandardItem((*m)->name());
            groupRow->appendRows(rows);
            root->appendRow(groupRow);
        }
        model.appendRow(root);
        plain.expandAll();
    };
    double browserSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        browser.refresh();
        browser.groupsOutlineView()->grab();
        browserSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        fillPlain();
        plain.grab();
        plainSeconds += secondsSince(start);
    }
    state.counters["browser_ms"] = benchmark::Counter(browserSeconds * 1000 / double(state.iterations()));
    state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? browserSeconds / plainSeconds : 0);
}
BENCHMARK(BM_ObjectBrowserRefreshAgainstPlainTree)->Unit(benchmark::kMillisecond);

} // namespace
