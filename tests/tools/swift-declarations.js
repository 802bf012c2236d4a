// Checks the names of a Swift file against its declarations, on tree-sitter's parse: every
// member reached through a type declared in the file (Stylebook.drawIcon, Cache.ink) is declared
// in that type, and every name given after the file is declared: as a member of the type around
// its use, or as a local of the function around it, before the use. Prints one line per fault;
// exits 1 when there is one.
'use strict';
const path = require('path');
const fs = require('fs');
const Parser = require('web-tree-sitter');
// Each process parses a few files: V8's optimising compile of the grammar's WebAssembly would
// cost seconds more than the parsing itself.
require('v8').setFlagsFromString('--liftoff-only');

const LOCAL_SCOPES = new Set(['function_body', 'computed_property', 'computed_getter', 'computed_setter', 'lambda_literal']);

function enclosing(node, types) {
    for (let n = node.parent; n; n = n.parent)
        if (types.has(n.type))
            return n;
    return null;
}

function boundName(pattern) {
    if (!pattern)
        return null;
    if (pattern.type === 'simple_identifier')
        return pattern;
    const bound = pattern.childForFieldName('bound_identifier');
    return bound && bound.type === 'simple_identifier' ? bound : null;
}

async function main() {
    const [file, ...names] = process.argv.slice(2);
    await Parser.init();
    const parser = new Parser();
    parser.setLanguage(await Parser.Language.load(
        path.join(__dirname, 'node_modules', 'tree-sitter-wasms', 'out', 'tree-sitter-swift.wasm')));
    const tree = parser.parse(fs.readFileSync(file, 'utf8'));
    const types = new Map(); // type name -> set of member names
    const locals = []; // {name, scope, index}
    const declaringNodes = new Set();
    const typeOf = (node) => {
        const owner = enclosing(node, new Set(['class_declaration']));
        return owner ? owner.childForFieldName('name').text : '';
    };
    const addMember = (node, nameNode) => {
        const owner = typeOf(node);
        if (!types.has(owner))
            types.set(owner, new Set());
        types.get(owner).add(nameNode.text);
        declaringNodes.add(nameNode.id);
    };
    const visit = (node) => {
        let nameNode = null;
        if (node.type === 'class_declaration') {
            const name = node.childForFieldName('name');
            if (!types.has(name.text))
                types.set(name.text, new Set());
        } else if (node.type === 'property_declaration' || node.type === 'function_declaration') {
            nameNode = node.type === 'function_declaration' ? node.childForFieldName('name')
                                                            : boundName(node.childForFieldName('name'));
        } else if (node.type === 'parameter' || node.type === 'lambda_parameter') {
            nameNode = node.childForFieldName('name');
        } else if (node.type === 'for_statement') {
            nameNode = boundName(node.childForFieldName('item'));
        }
        if (nameNode && nameNode.type === 'simple_identifier') {
            const scope = ['parameter', 'lambda_parameter', 'for_statement'].includes(node.type) ? node.parent
                                                                                                : enclosing(node, LOCAL_SCOPES);
            if (scope && node.type !== 'function_declaration') {
                locals.push({name: nameNode.text, scope: scope, index: nameNode.startIndex});
                declaringNodes.add(nameNode.id);
            } else {
                addMember(node, nameNode);
            }
        }
        for (const child of node.namedChildren)
            visit(child);
    };
    visit(tree.rootNode);

    const faults = [];
    const at = (node) => `${file}:${node.startPosition.row + 1}:${node.startPosition.column + 1}`;
    const wanted = new Set(names);
    const isInside = (node, scope) => node.startIndex >= scope.startIndex && node.endIndex <= scope.endIndex;
    const check = (node) => {
        if (node.type === 'navigation_expression') {
            const target = node.childForFieldName('target');
            const suffix = node.childForFieldName('suffix');
            const member = suffix && suffix.childForFieldName('suffix');
            if (target && target.type === 'simple_identifier' && types.has(target.text) && member
                && !types.get(target.text).has(member.text))
                faults.push(`${at(member)}: ${target.text}.${member.text} is not declared`);
        }
        if (node.type === 'simple_identifier' && wanted.has(node.text) && !declaringNodes.has(node.id)) {
            const parent = node.parent;
            const isSuffix = parent && parent.type === 'navigation_suffix';
            const isLabel = parent && parent.type === 'value_argument_label';
            if (!isSuffix && !isLabel) {
                const local = locals.some((l) => l.name === node.text && isInside(node, l.scope) && l.index < node.startIndex);
                const member = (types.get(typeOf(node)) || new Set()).has(node.text);
                if (!local && !member)
                    faults.push(`${at(node)}: ${node.text} is used before any declaration`);
            }
        }
        for (const child of node.namedChildren)
            check(child);
    };
    check(tree.rootNode);
    const declared = new Set(locals.map((l) => l.name));
    for (const members of types.values())
        for (const name of members)
            declared.add(name);
    for (const name of wanted)
        if (!declared.has(name))
            faults.push(`${file}: ${name} is never declared`);
    for (const fault of faults)
        console.log(fault);
    process.exit(faults.length ? 1 : 0);
}

main().catch((error) => {
    console.log(String(error));
    process.exit(2);
});
