// Parses a file with a grammar of tree-sitter-wasms and lists its ERROR and MISSING nodes, one a
// line. Usage: node tree-sitter-errors.js <language> <file>; exits 1 when there are any, 2 when
// the grammar or the file cannot be read.
'use strict';
const fs = require('fs');
const path = require('path');
const Parser = require('web-tree-sitter');

async function main() {
  const [language, file] = process.argv.slice(2);
  if (!/^[a-z_]+$/.test(language || '') || !file)
    throw new Error('usage: tree-sitter-errors.js <language> <file>');
  await Parser.init();
  const grammars = path.join(path.dirname(require.resolve('tree-sitter-wasms/package.json')), 'out');
  const parser = new Parser();
  parser.setLanguage(await Parser.Language.load(path.join(grammars, `tree-sitter-${language}.wasm`)));
  const tree = parser.parse(fs.readFileSync(file, 'utf8'));
  const found = [];
  const visit = (node) => {
    if (node.type === 'ERROR' || node.isMissing()) {
      const where = `${node.startPosition.row + 1}:${node.startPosition.column + 1}`;
      found.push(`${node.isMissing() ? 'MISSING ' + node.type : 'ERROR'} at ${where}: ${node.text.slice(0, 80)}`);
    }
    for (let i = 0; i < node.childCount; ++i)
      visit(node.child(i));
  };
  visit(tree.rootNode);
  for (const line of found)
    console.log(line);
  return found.length ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => {
  console.error(String(error));
  process.exit(2);
});
