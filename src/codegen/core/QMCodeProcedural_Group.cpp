#include "codegen/core/QMCodeProcedural_Group.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGroup.h"

namespace {

const QString kVisibility = QStringLiteral("visibilityMode");

// Replaces the character before the text's last one (the line feed after a block's last line,
// or the closing brace's line feed) by the given text.
void replaceSecondToLast(QString &text, const QString &replacement)
{
    if (text.size() >= 2)
        text.replace(text.size() - 2, 1, replacement);
    else
        text += replacement;
}

// A drawing that may spill is sent out once its content is this long.
constexpr qsizetype kSpillLength = qsizetype(1) << 20;

// Stretches of members: at most this long, and ended after a member whose key says so (one in
// sixteen on average), so where they end does not depend on what comes before.
constexpr std::size_t kLongestStretch = 64;

// Stretches that follow one another are kept together in runs of at most this many, so that an
// edit makes a single run afresh.
constexpr std::size_t kStretchesPerRun = 12;

bool endsStretch(std::uint64_t key)
{
    key *= 0x9e3779b97f4a7c15ULL;
    return (key >> 60) == 0;
}

qsizetype lastNonLineFeed(const QString &text)
{
    return qm::lengthWithoutTrailingLineFeeds(text) - 1;
}

} // namespace

const QMCodeProcedural_Group &QMCodeProcedural_Group::classOfGroup(QMGraphic &group, QMCodeProcedural &code)
{
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Group>(&group))
        return *element;
    return classInCode<QMCodeProcedural_Group>(QStringLiteral("QMGroup"), code);
}

QString QMCodeProcedural_Group::expressionForBlendModeOfGroup(QMGraphic &graphic, QMCodeProcedural &) const
{
    static const std::array<const char *, 28> names = {
        "Normal",          "Multiply",       "Screen",          "Overlay",        "Darken",
        "Lighten",         "ColorDodge",     "ColorBurn",       "SoftLight",      "HardLight",
        "Difference",      "Exclusion",      "Hue",             "Saturation",     "Color",
        "Luminosity",      "Clear",          "Copy",            "SourceIn",       "SourceOut",
        "SourceAtop",      "DestinationOver", "DestinationIn",  "DestinationOut", "DestinationAtop",
        "XOR",             "PlusDarker",     "PlusLighter"};
    auto *group = graphic.asGroup();
    const int mode = group ? group->blendMode() : 0;
    const char *name = mode >= 0 && mode < int(names.size()) ? names[std::size_t(mode)] : names[0];
    return QStringLiteral("kCGBlendMode") + QString::fromLatin1(name);
}

QString QMCodeProcedural_Group::usageExpressionForAlphaOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    if (graphic.hasVariableValueForProperty(QStringLiteral("alpha")))
        return usageExpressionForVariableProperty(QStringLiteral("alpha"), graphic, code);
    auto *group = graphic.asGroup();
    return code.formattedPrettyFloat2(group ? group->alpha() : 1);
}

bool QMCodeProcedural_Group::hasGraphicSameVisibilityAsGraphic(QMGraphic *x, QMGraphic *y,
                                                              QMCodeProcedural &code) const
{
    if (!x || !y)
        return !x && !y;
    if (x->visibilityMode() != y->visibilityMode() && code.wantsConditionalRetinaBlocks())
        return false;
    if (x->isHidden() != y->isHidden())
        return false;
    const bool xBound = x->hasVariableValueForProperty(kVisibility);
    const bool yBound = y->hasVariableValueForProperty(kVisibility);
    if (xBound != yBound)
        return false;
    if (!xBound)
        return true;
    return usageExpressionForVariableProperty(kVisibility, *x, code)
           == usageExpressionForVariableProperty(kVisibility, *y, code);
}

QString QMCodeProcedural_Group::drawingOfContentOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QString text;
    auto *group = graphic.asGroup();
    if (!group)
        return text;
    QMCodeFragmentCache *cache = code.fragmentCache();
    // The main text's content is written over an earlier one's where it can.
    QMCodeMainTextRecycler *recycled = cache && group->isRootGroup() ? &cache->mainText() : nullptr;
    // Sized as last time, with room in front for what goes before it; the root's with some
    // slack, as the declarations and clean-up may grow.
    if (cache) {
        const qsizetype slack = group->isRootGroup() ? 4096 : 0;
        const qsizetype head =
            cache->headSizeHint(group->key()) + (group->isRootGroup() ? cache->mainHeadSizeHint() : 0);
        const qsizetype body = cache->contentSizeHint(group->key());
        if (recycled)
            recycled->begin(text, head, body, slack);
        else
            qm::reserveTextWithHead(text, head + slack, body + slack);
    }
    // Spliced into the main text only when the blank line after it is written next.
    const auto appendFragment = [&](const QString &fragment, bool blankLineFollows = true) {
        if (recycled)
            recycled->append(text, fragment, blankLineFollows);
        else
            text += fragment;
    };
    // A stretch and the blank line after it. The recycler takes it member by member, as a
    // stretch written member by member lies: the two then find each other in the old text.
    const auto appendStretch = [&](const QMCodeProcedural::Stretch &stretch) {
        if (recycled) {
            recycled->appendRun(text, stretch.members);
        } else {
            text += stretch.text;
            text += QStringLiteral("\n\n");
        }
    };
    QMGraphic *previous = nullptr;
    bool blockOpen = false;
    bool openedByElse = false;
    const auto closeBlock = [&] {
        code.dedent();
        replaceSecondToLast(text, code.indentString() + QStringLiteral("}\n\n"));
        blockOpen = false;
    };
    const bool spills = code.maySpillContentOfGroup(*group);
    qsizetype lastPieceStart = 0;
    // The fragment of a member that is a group, or of a drawn graphic.
    const auto memberFragment = [&](QMGraphic *x) {
        if (x->archiveClassName() == QLatin1String("QMGroup")) {
            const QMCodeProcedural_Group &cls = classOfGroup(*x, code);
            return code.fragmentOfGraphic(*x, [&] {
                // The drawing first: it makes the requests the declarations answer.
                QString drawing = cls.drawingOfGraphic(*x, code);
                QString declarations = cls.declarationsOfGraphic(*x, code);
                if (declarations.isEmpty())
                    return drawing;
                code.noteSpillCarried(x, x, declarations.size());
                declarations += drawing;
                return declarations;
            });
        }
        return code.fragmentOfGraphic(*x, [&] {
            QString piece = code.line(
                qm::stringByFillingPlaces(QLatin1StringView("//// %1 Drawing"), {QMCode::commentSafe(x->name())}));
            const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Graphic>(x);
            auto *rect = x->asRectangularGraphic();
            const bool transformed =
                rect && rect->needsTransformation() && !code.groupsOptimizedAway().contains(x->key());
            const auto *rectCls = dynamic_cast<const QMCodeProcedural_RectangularGraphic *>(cls);
            if (transformed && rectCls)
                piece += rectCls->beginTransformOfGraphic(*x, code);
            if (cls) {
                const QString drawing = cls->drawingOfGraphic(*x, code);
                piece += cls->declarationsOfGraphic(*x, code);
                piece += drawing;
            }
            if (transformed && rectCls)
                piece += rectCls->endTransformInCode(code);
            return piece;
        });
    };
    // A drawn graphic with nothing between it and its neighbours but the blank line: no
    // visibility block opens or closes around it. Groups stay fragments of their own, which
    // the main text's recycler keeps in place when they are large.
    const auto plain = [&](QMGraphic *x) {
        return x && x != group->clip() && code.isSelected(x) && x->archiveClassName() != QLatin1String("QMGroup")
               && code.codeGenClassOfObject(x)
               && !(x->visibilityMode() != 1 && code.wantsConditionalRetinaBlocks())
               && !x->hasVariableValueForProperty(kVisibility);
    };
    const auto &children = group->shapesAndGroups();
    std::vector<std::uint64_t> stretch;
    // Where the stretches since the last member written on its own began.
    std::vector<std::size_t> runStretches;
    const auto endRun = [&] {
        code.keepRun(*group, runStretches);
        runStretches.clear();
    };
    const auto noteStretch = [&](std::size_t start) {
        runStretches.push_back(start);
        if (runStretches.size() == kStretchesPerRun)
            endRun();
    };
    for (std::size_t i = 0; i < children.size(); ++i) {
        QMGraphic *x = children[i].get();
        // A run or stretch the last run kept is taken without asking each member again, while
        // it still ends where a stretch made afresh would.
        if (cache && !spills && !blockOpen) {
            const QMCodeProcedural::KeptRun run = code.keptRunAt(*group, i);
            const std::size_t runEnd = i + run.members;
            if (run.members > 1
                && (run.lastStretch >= kLongestStretch || endsStretch(children[runEnd - 1]->key())
                    || runEnd == children.size() || !plain(children[runEnd].get()))) {
                endRun();
                const auto &pieces = code.takeKeptRunAt(*x);
                if (recycled) {
                    recycled->appendRun(text, pieces);
                } else {
                    for (const QString &piece : *pieces) {
                        text += piece;
                        text += QStringLiteral("\n\n");
                    }
                }
                previous = children[runEnd - 1].get();
                i = runEnd - 1;
                continue;
            }
            const std::size_t kept = code.keptStretchLengthAt(children, i);
            const std::size_t end = i + kept;
            if (kept > 1
                && (kept >= kLongestStretch || endsStretch(children[end - 1]->key()) || end == children.size()
                    || !plain(children[end].get()))) {
                appendStretch(code.takeKeptStretchAt(*x));
                noteStretch(i);
                previous = children[end - 1].get();
                i = end - 1;
                continue;
            }
        }
        // Plain members go together into stretches kept as fragments, split where a member's
        // key says so, so that adding or removing one changes a single stretch.
        if (cache && !spills && !blockOpen && plain(x)) {
            std::size_t end = i;
            stretch.clear();
            while (end < children.size() && stretch.size() < kLongestStretch && plain(children[end].get())) {
                stretch.push_back(children[end]->key());
                if (endsStretch(children[end++]->key()))
                    break;
            }
            // A stretch rewritten in the last run as well (the one a drag's graphic is in) is
            // written member by member, each kept in place in the main text, while its members
            // keep changing: joining and keeping it would copy it twice per run for nothing.
            if (stretch.size() > 1 && cache->wasStretchRewrittenInLastRun(stretch.front())) {
                endRun();
                const int writtenBefore = cache->writtenInLastRun();
                for (std::size_t k = i; k < end; ++k) {
                    appendFragment(memberFragment(children[k].get()));
                    text += QStringLiteral("\n\n");
                }
                if (cache->writtenInLastRun() != writtenBefore)
                    cache->noteStretchRewritten(stretch.front());
                previous = children[end - 1].get();
                i = end - 1;
                continue;
            }
            if (stretch.size() > 1) {
                appendStretch(code.fragmentOfStretch(stretch, [&] {
                    const int reusedBefore = cache->reusedInLastRun();
                    std::vector<QString> fragments;
                    fragments.reserve(end - i);
                    for (std::size_t k = i; k < end; ++k)
                        fragments.push_back(memberFragment(children[k].get()));
                    // Some members as they were: a change of the others, which the next run may
                    // well see again.
                    if (cache->reusedInLastRun() != reusedBefore)
                        cache->noteStretchRewritten(stretch.front());
                    return fragments;
                }));
                noteStretch(i);
                previous = children[end - 1].get();
                i = end - 1;
                continue;
            }
        }
        endRun();
        if (spills && text.size() >= kSpillLength) {
            // What follows edits only the last piece's end, and the main text's trailing line
            // feeds are cut later: both stay here.
            qsizetype kept = text.size() - std::min({lastPieceStart, text.size() - 2, lastNonLineFeed(text)});
            code.spillContentOfGroup(*group, text, kept);
            lastPieceStart = 0;
        }
        const qsizetype sizeBefore = text.size();
        // A kind the language does not write adds nothing, not even its comment.
        if (!x || x == group->clip() || !code.codeGenClassOfObject(x))
            continue;
        const bool selected = code.isSelected(x);
        if (selected) {
            if (blockOpen && !hasGraphicSameVisibilityAsGraphic(x, previous, code))
                closeBlock();
            const bool bound = x->hasVariableValueForProperty(kVisibility);
            if (!blockOpen && ((x->visibilityMode() != 1 && code.wantsConditionalRetinaBlocks()) || bound)) {
                const int mode = x->visibilityMode();
                const int previousMode = previous ? previous->visibilityMode() : 0;
                if (!openedByElse && previous && !previous->hasVariableValueForProperty(kVisibility) && !bound
                    && ((previousMode == 2 && mode == 3) || (previousMode == 3 && mode == 2))) {
                    replaceSecondToLast(text, code.indentString() + QStringLiteral("else") + code.curlyLeft());
                    openedByElse = true;
                } else {
                    QString condition;
                    if (!bound && mode == 2) {
                        code.requestIsRetinaConstant();
                        condition = QStringLiteral("if (isRetina)");
                    } else if (!bound && mode == 3) {
                        code.requestIsRetinaConstant();
                        condition = QStringLiteral("if (!isRetina)");
                    } else {
                        condition = QStringLiteral("if (%1)").arg(usageExpressionForVariableProperty(kVisibility, *x, code));
                    }
                    text += code.line(condition + code.curlyLeft());
                    openedByElse = false;
                }
                code.indent();
                blockOpen = true;
            }
        }
        if (x->archiveClassName() == QLatin1String("QMGroup")) {
            if (spills)
                code.willWriteGroupInContent(*x);
            const qsizetype at = text.size();
            appendFragment(memberFragment(x), selected);
            code.noteSpillCarried(x, group, at);
            previous = x;
        } else if (selected) {
            appendFragment(memberFragment(x));
            previous = x;
        }
        if (selected)
            text += QStringLiteral("\n\n");
        if (text.size() != sizeBefore)
            lastPieceStart = sizeBefore;
    }
    endRun();
    if (blockOpen)
        closeBlock();
    if (spills)
        code.didEndContentOfGroup(*group);
    if (cache)
        cache->noteContentSize(group->key(), text.size());
    return text;
}

QString QMCodeProcedural_Group::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    const QMCodeProcedural_Group &language = classOfGroup(graphic, code);
    const bool selected = code.isSelected(&graphic);
    const bool headed = selected && !(group->isRootGroup() && !group->clip());
    const bool braces = headed && code.wantsCurlyBracesIndentationForGroups();
    const bool ownState = !group->isSimpleGroup() || group->clip() || group->needsTransformation();
    QString text;
    if (headed) {
        text += code.line(QStringLiteral("//// %1").arg(QMCode::commentSafe(group->name())));
        if (braces) {
            text += code.line(QStringLiteral("{"));
            code.indent();
        }
    }
    if (selected && ownState) {
        text += language.prefixOfGroup(graphic, code);
        if (QMGraphic *clip = group->clip()) {
            text += QLatin1Char('\n');
            text += code.line(QStringLiteral("//// Clip %1").arg(QMCode::commentSafe(clip->name())));
            // A frame clips too: the hook lives on every rectangular graphic's class.
            const auto *clipClass = code.codeGenClassOfObject<QMCodeProcedural_RectangularGraphic>(clip);
            text += clipClass ? clipClass->clipOfGraphic(*clip, code) : QString();
        }
        text += QStringLiteral("\n\n");
    }
    // The content is most of the text: taken over, with what comes before it put in front.
    QString content = language.drawingOfContentOfGroup(graphic, code);
    QMCodeFragmentCache *cache = code.fragmentCache();
    if (cache)
        cache->noteHeadSize(group->key(), text.size());
    qm::prependToText(content, text);
    if (cache && group->isRootGroup())
        cache->mainText().notePrefix(text.size());
    code.noteSpillCarried(group, group, text.size());
    text = std::move(content);
    if (selected && ownState)
        text += language.suffixOfGroup(graphic, code);
    if (braces) {
        code.dedent();
        if (text.size() >= 2 && text.at(text.size() - 2) == QLatin1Char('\n'))
            text.replace(text.size() - 2, 1, code.indentString() + QLatin1Char('}'));
        else
            text += code.line(QStringLiteral("}"));
    }
    return text;
}

QString QMCodeProcedural_Group::declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const
{
    return code.line(code.declarationOfVariableWithIdentifier(
        frame.identifier(), code.rectType(), classOfGraphic(frame, code).frameRectOfGraphic(frame, code)));
}

QString QMCodeProcedural_Group::prefixOfGroup(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!GroupPrefixCodeGenError!");
}

QString QMCodeProcedural_Group::suffixOfGroup(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!GroupSuffixCodeGenError!");
}
