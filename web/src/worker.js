// web/src/worker.js: runs the engine off the page's thread, so that a long search
// never freezes the page; the page ends a runaway by terminating this worker.
importScripts('regexpr.js');

const ready = createRegexpr();

// One request: {id, expression, options, text, replacement}. The replies come in
// stages (compiled, searched, cost) so the page shows the program while a search runs.
self.onmessage = async (event) => {
  const { id, expression, options, text, replacement } = event.data;
  const engine = await ready;
  const post = (kind, value) => self.postMessage({ id, kind, value });
  try {
    const compiled = engine.compileInfo(expression, options);
    post('compiled', compiled);
    if (compiled.error) return;
    post('searched', engine.searchAll(expression, options, text, replacement));
    post('cost', engine.costWithoutMemo(expression, options, text));
  } catch (error) {
    post('failed', String(error));
  }
};
