// Parses each file named on the command line with the tree-sitter grammar given first
// (swift, objc, c_sharp) and prints every ERROR or MISSING node; exits 1 when there is one.
'use strict';
const path = require('path');
const fs = require('fs');
const Parser = require('web-tree-sitter');
// Each process parses a few files: V8's optimising compile of the grammar's WebAssembly would
// cost seconds more than the parsing itself.
require('v8').setFlagsFromString('--liftoff-only');

async function main() {
    const [language, ...files] = process.argv.slice(2);
    await Parser.init();
    const grammar = path.join(__dirname, 'node_modules', 'tree-sitter-wasms', 'out', `tree-sitter-${language}.wasm`);
    const parser = new Parser();
    parser.setLanguage(await Parser.Language.load(grammar));
    let faults = 0;
    for (const file of files) {
        const tree = parser.parse(fs.readFileSync(file, 'utf8'));
        const visit = (node) => {
            if (node.type === 'ERROR' || node.isMissing()) {
                faults++;
                const at = node.startPosition;
                console.log(`${file}:${at.row + 1}:${at.column + 1}: ${node.isMissing() ? 'MISSING ' + node.type : 'ERROR'}`);
            }
            for (const child of node.children)
                visit(child);
        };
        visit(tree.rootNode);
    }
    process.exit(faults ? 1 : 0);
}

main().catch((error) => {
    console.log(String(error));
    process.exit(2);
});
