#pragma once

#include <QStringList>
#include <functional>
#include <map>

#include "expressions/PLContextProtocol.h"
#include "expressions/PLItemFactory.h"
#include "expressions/PLNode.h"
#include "platform/Archivable.h"

// An owner of expression text for tokens and nodes to point back to.
class FakeSource : public qm::Archivable {
public:
    QString archiveClassName() const override { return QStringLiteral("FakeSource"); }
    void encodeWithCoder(qm::KeyedArchiver &) override {}
    void initWithCoder(qm::KeyedUnarchiver &) override {}
};

// A library stand-in: variables with types and values, functions with signatures and a
// body, constants, and a record of the functions called.
class FakeContext : public PLContextProtocol {
public:
    struct Variable {
        int type = 0;
        PLValue value;
    };
    struct Function {
        std::vector<int> argumentTypes;
        int returnType = 0;
        std::function<PLValue(const std::vector<PLValue> &)> body;
    };

    std::map<QString, Variable> variables;
    std::map<QString, Function> functions;
    std::map<QString, PLValue> constants;
    QStringList calls;
    // How often a suggestion for an unknown name was looked for (a library walks every item).
    int suggestionSearches = 0;

    PLValue valueForVariable(const QString &name) override
    {
        auto it = variables.find(name);
        return it != variables.end() ? it->second.value : PLValue();
    }
    int typeForVariable(const QString &name) override
    {
        auto it = variables.find(name);
        return it != variables.end() ? it->second.type : 0;
    }
    bool hasVariable(const QString &name) override { return variables.count(name) != 0; }
    std::optional<QString> closestAvailableIdentifierForIdentifier(const QString &name) override
    {
        ++suggestionSearches;
        for (const auto &[identifier, variable] : variables)
            if (identifier.startsWith(name) || name.startsWith(identifier))
                return identifier;
        return std::nullopt;
    }
    bool hasFunction(const QString &name) override { return functions.count(name) != 0; }
    std::vector<int> argumentTypesForFunction(const QString &name) override
    {
        auto it = functions.find(name);
        return it != functions.end() ? it->second.argumentTypes : std::vector<int>();
    }
    int typeForFunction(const QString &name) override
    {
        auto it = functions.find(name);
        return it != functions.end() ? it->second.returnType : 0;
    }
    PLValue valueForFunction(const QString &name, const std::vector<PLValue> &arguments) override
    {
        calls << name;
        auto it = functions.find(name);
        return it != functions.end() && it->second.body ? it->second.body(arguments) : PLValue();
    }
    PLValue valueForConstant(const QString &name) override
    {
        auto it = constants.find(name);
        return it != constants.end() ? it->second : PLValue();
    }
};

// Items made by the built-ins, recording what they were made from.
struct FakeItem : qm::Object {
    QString name;
    qm::Color color;
    std::vector<std::shared_ptr<qm::Object>> colors;
    std::vector<double> numbers;
};

class FakeItemFactory : public PLItemFactory {
public:
    std::shared_ptr<qm::Object> colorWithName(const QString &name, const qm::Color &color) override
    {
        auto item = std::make_shared<FakeItem>();
        item->name = name;
        item->color = color;
        return item;
    }
    std::shared_ptr<qm::Object> gradientWithName(const QString &name, const std::vector<std::shared_ptr<qm::Object>> &colors,
                                             const std::vector<double> &locations) override
    {
        auto item = std::make_shared<FakeItem>();
        item->name = name;
        item->colors = colors;
        item->numbers = locations;
        return item;
    }
    std::shared_ptr<qm::Object> shadowWithName(const QString &name, const std::shared_ptr<qm::Object> &color, double x,
                                           double y, double blur, double opacity) override
    {
        auto item = std::make_shared<FakeItem>();
        item->name = name;
        item->colors = {color};
        item->numbers = {x, y, blur, opacity};
        return item;
    }
};

// Scans and parses strictly; none on an error.
PLNode::Ptr parseExpression(const QString &text, std::optional<PLError> *error = nullptr);
// A compact form of a tree: "tag:value(children)", with "@location+length" when asked.
QString treeForm(const PLNode &node, bool positions = false);
