/*
 * Keeps the process-wide item maker and bridges it to the expression language. setShared stores
 * the maker and wraps it in a LibraryItemFactory, which casts the language's generic objects to
 * library items and passes each request on with no library.
 */
#include "library/QMLibraryItemMaker.h"

#include "expressions/PLItemFactory.h"

namespace {

std::shared_ptr<QMLibraryItemMaker> &sharedMaker()
{
    static std::shared_ptr<QMLibraryItemMaker> maker;
    return maker;
}

// The built-ins makeColor, makeGradient and makeShadow make detached items through the maker.
class LibraryItemFactory : public PLItemFactory {
public:
    explicit LibraryItemFactory(std::shared_ptr<QMLibraryItemMaker> maker) : m_maker(std::move(maker)) {}

    std::shared_ptr<qm::Object> colorWithName(const QString &name, const qm::Color &color) override
    {
        return m_maker->colorWithName(name, color, nullptr);
    }
    std::shared_ptr<qm::Object> gradientWithName(const QString &name, const std::vector<std::shared_ptr<qm::Object>> &colors,
                                             const std::vector<double> &locations) override
    {
        std::vector<QMLibraryItemPtr> items;
        for (const auto &color : colors) {
            auto item = std::dynamic_pointer_cast<QMLibraryItem>(color);
            // One null or foreign entry rejects the whole gradient; skipping it would shift the
            // later colours against their locations.
            if (!item)
                return nullptr;
            items.push_back(item);
        }
        return m_maker->gradientWithName(name, items, locations, nullptr);
    }
    std::shared_ptr<qm::Object> shadowWithName(const QString &name, const std::shared_ptr<qm::Object> &color, double xOffset,
                                           double yOffset, double blurRadius, double opacity) override
    {
        auto item = std::dynamic_pointer_cast<QMLibraryItem>(color);
        if (!item)
            return nullptr;
        return m_maker->shadowWithName(name, item, xOffset, yOffset, blurRadius, opacity, nullptr);
    }

private:
    // Shared ownership keeps the maker alive as long as this factory, even after setShared has
    // stored another.
    std::shared_ptr<QMLibraryItemMaker> m_maker;
};

} // namespace

QMLibraryItemMaker *QMLibraryItemMaker::shared()
{
    // A borrowed pointer: null before registration, and not to be kept across a later setShared.
    return sharedMaker().get();
}

void QMLibraryItemMaker::setShared(std::shared_ptr<QMLibraryItemMaker> maker)
{
    sharedMaker() = maker;
    // A null maker clears the factory as well, so the built-ins do not keep using the old one.
    PLItemFactory::setShared(maker ? std::make_shared<LibraryItemFactory>(maker) : nullptr);
}
