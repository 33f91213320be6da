// The page around the program: Emscripten's Module settings, and what the page's own controls do.
var Module = {
  onRuntimeInitialized: function() { document.body.dataset.state = 'running'; },
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
};
// The scripts stand at the end of the body, so the page's elements are there already.
document.getElementById('again').addEventListener('click', function() { location.reload(); });
