// web/test/cases.js: the expressions, options and texts over which the browser test
// compares the page's matches with the native library's; `expect`, where given, is the
// match list written out by hand ([start, end] bytes or null, per group).
'use strict';

module.exports = [
  { syntax: 'extended', flags: '', expression: 'a+', text: 'caaab aa', expect: [[[1, 4]], [[6, 8]]] },
  { syntax: 'extended', flags: '', expression: '(\\d+)-(\\d+)?', text: '12-34 5- 6',
    expect: [[[0, 5], [0, 2], [3, 5]], [[6, 8], [6, 7], null]] },
  { syntax: 'extended', flags: '', expression: '(a)|(b)', text: 'ab', expect: [[[0, 1], [0, 1], null], [[1, 2], null, [1, 2]]] },
  { syntax: 'extended', flags: '', expression: 'x*', text: 'axxb', expect: [[[0, 0]], [[1, 3]], [[3, 3]], [[4, 4]]] },
  { syntax: 'extended', flags: '', expression: 'x*', text: 'éx' },
  { syntax: 'extended', flags: '', expression: '(?=(\\w))', text: 'ab', expect: [[[0, 0], [0, 1]], [[1, 1], [1, 2]]] },
  { syntax: 'extended', flags: '', expression: '(?<y>\\d{4})-(?<m>\\d\\d)', text: '2024-05 1999-12' },
  { syntax: 'extended', flags: 'i', expression: 'straße', text: 'STRASSE straße STRAßE' },
  { syntax: 'extended', flags: '', expression: '.', text: 'hé€𝄞', expect: [[[0, 1]], [[1, 3]], [[3, 6]], [[6, 10]]] },
  { syntax: 'extended', flags: 'U', expression: '.', text: 'hé' , expect: [[[0, 1]], [[1, 2]], [[2, 3]]] },
  { syntax: 'extended', flags: '', expression: '\\w+', text: 'café naïve' },
  { syntax: 'extended', flags: 'p', expression: '\\w+', text: 'café naïve' },
  { syntax: 'extended', flags: 'm', expression: '^\\w+$', text: 'ab\ncd\n', expect: [[[0, 2]], [[3, 5]]] },
  { syntax: 'extended', flags: '', expression: '^\\w+$', text: 'ab\ncd', expect: [] },
  { syntax: 'extended', flags: '', expression: 'a.b', text: 'a\nb axb' },
  { syntax: 'extended', flags: 's', expression: 'a.b', text: 'a\nb axb' },
  { syntax: 'extended', flags: 'x', expression: 'a b # a comment', text: 'ab a b' },
  { syntax: 'extended', flags: '', expression: '(\\w)\\1', text: 'abccdee' },
  { syntax: 'extended', flags: '', expression: '\\p{Greek}+', text: 'abc αβγ δ' },
  { syntax: 'extended', flags: '', expression: '(a|aa)*c', text: 'aaaac aac' },
  { syntax: 'classic', flags: '', expression: 'a+', text: 'caaab aa' },
  { syntax: 'classic', flags: '', expression: '(a|b)+c', text: 'xabcc', expect: [[[1, 4], [2, 3]]] },
  { syntax: 'classic', flags: '', expression: '[0-9]+', text: 'a12b345' },
  { syntax: 'classic', flags: '', expression: 'a.b', text: 'a\nb axb' },
  { syntax: 'classic', flags: 'S', expression: 'a.b', text: 'a\nb axb' },
  { syntax: 'classic', flags: 'i', expression: 'abc', text: 'ABC abc aBc' },
  { syntax: 'classic', flags: '', expression: '.', text: 'hé', expect: [[[0, 1]], [[1, 2]], [[2, 3]]] },
  { syntax: 'classic', flags: '', expression: '(x)?y', text: 'y xy' },
  { syntax: 'classic', flags: '', expression: '\\w+', text: 'one_2 три' },
];
