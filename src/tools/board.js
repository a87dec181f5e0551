// Steps a game page's board through the positions of its game: the arrow
// keys, Home and End, the buttons under the board and the links of the move
// list. The page carries every position; nothing is fetched.
"use strict";
(function () {
  var figure = document.getElementById("board");
  if (!figure) {
    return;
  }
  // One word per position: the 32 squares in number order, "." empty,
  // "b"/"B" a black man/king, "r"/"R" a red man/king.
  var positions = figure.getAttribute("data-positions").split(" ");
  // One word per position: the squares of the move that led to it joined
  // by "-", or "-" alone for the start position.
  var marks = figure.getAttribute("data-marks").split(" ");
  var caption = document.getElementById("board-caption");
  var pieces = {".": "#empty", b: "#black-man", B: "#black-king", r: "#red-man", R: "#red-king"};
  var last = positions.length - 1;
  var shown = last;

  function element(id) {
    return document.getElementById(id);
  }

  function show(index) {
    var i;
    shown = Math.max(0, Math.min(last, index));
    var position = positions[shown];
    for (i = 1; i <= 32; i += 1) {
      element("piece-" + i).setAttribute("href", pieces[position.charAt(i - 1)]);
      element("mark-" + i).setAttribute("visibility", "hidden");
    }
    var marked = marks[shown] === "-" ? [] : marks[shown].split("-");
    for (i = 0; i < marked.length; i += 1) {
      element("mark-" + marked[i]).setAttribute("visibility", "visible");
    }
    var current = document.querySelector(".current");
    if (current) {
      current.classList.remove("current");
    }
    if (element("move-" + shown)) {
      element("move-" + shown).classList.add("current");
    }
    caption.textContent = shown === 0 ? "Start position" : "Position after move " + shown + " of " + last;
    element("step-first").disabled = shown === 0;
    element("step-back").disabled = shown === 0;
    element("step-forward").disabled = shown === last;
    element("step-last").disabled = shown === last;
  }

  function fromHash() {
    var match = /^#move-(\d+)$/.exec(window.location.hash);
    show(match ? parseInt(match[1], 10) : last);
  }

  element("step-first").addEventListener("click", function () { show(0); });
  element("step-back").addEventListener("click", function () { show(shown - 1); });
  element("step-forward").addEventListener("click", function () { show(shown + 1); });
  element("step-last").addEventListener("click", function () { show(last); });
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    var to = {ArrowLeft: shown - 1, ArrowRight: shown + 1, Home: 0, End: last}[event.key];
    if (to !== undefined) {
      event.preventDefault();
      show(to);
    }
  });
  window.addEventListener("hashchange", fromHash);
  element("stepper").hidden = false;
  fromHash();
}());
