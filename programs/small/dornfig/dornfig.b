Dornfig: reads one line and draws its characters as slanted seven segment
figures of slashes and backslashes

Cells are named by their number for the first character of the line; every
later character uses the same cells eleven further up

The four moves below give the initial cell index 4
>>>>

Set up: cell 4 is the blank column cell of record 0; cells 5 and 6 and the
spacer cell 11 are silent; cell 13 starts the reading loop
+>+++>+++>>>>>+++>>+

Reading loop on the byte cell: one pass per byte up to the line end
[
  -,
  End of input reads as minus one: raised by one it is the only value
  that skips the chain and so ends the line with glyph index zero
  +[-
  Classification chain: the glyph index goes into the cell left of the
  byte cell; tests on the byte cell for NUL and LF and CR
  [----------[---[
    blank: take away twenty in four steps of five
    +<++++[>-----<-]+>[
      open parenthesis
      <+>--------[
        close parenthesis
        <+>-[
          the run from comma to nine: move at most thirteen units
          --->>+++++++++++++[
            <<[-<+>>]
            >[<]
            >-
          ]
          <<[
            take away twentyfour more from the byte and the sixteen
            from the glyph index so that P is zero and f is twentytwo
            +>++++++++[<---<-->>-]<
            move at most twentytwo units: exact from P to f
            >>++++++++++++++++++++++[
              <<[-<+>>]
              >[<]
              >-
            ]
            <<
            any rest is a byte outside the table: it gets the glyph
            index of the undrawable mark that cuts the drawing off there
            [[-]>+++++++[<<+++++++++++++++++>>-]<]
  ]]]]]]]]
  <
  Loop on the glyph index cell: record set up and segment cascade and
  record shift; it runs once for a character and not for a line end
  [
    Record set up: raise the doubled character count by two and move it
    eleven cells up with a copy on the byte cell of the next pass; then
    preset the seven segment cells dark
    <<++[>>>>>>>>>>>+>>>+<<<<<<<<<<<<<<-]
    <<+>+>+>>>+>+>>+>+
    <<<<<-
    Segment cascade: level k turns the figure of glyph index k into the
    figure of glyph index k plus one
    [<<+>>>+>+>>>+<<<<<-
    [<<<<+>>->>>>->>+<<<<-
    [<<<<->+>>>>->>>->-<<<<<-
    [<<<->>>>+<-
    [<<<+>>>>->+>>+<<<<-
    [<<<<+>->+>>>+>>>>+<<<<<-
    [<<->>>->->>>-<<<<<-
    [<<<<->+>>>>+>+>>>+<<<<<-
    [<<<<+>>>>>>-<<-
    [<<+>>>->>>>-<<<<<-
    [>+>>>->+<<<<<-
    [>>+<<-
    [<<<->->>>->->>+<<<<-
    [<<<+>+>>>+>+<<-
    [>->-<<-
    [<<->>>+>+<<-
    [<<+>>>>>>->-<<<<<-
    [<<<<->>->>-
    [<<<<+>>>>>>>>+<<<<-
    [<<<<->>+>>>>>>>+<<<<<-
    [>->>>-<<<<-
    ]]]]]]]]]]]]]]]]]]]]]
    Record shift: move segment cells d and e eleven cells down; then the
    blank column cell and the spacer cell of the next record
    >[[<<<<<<<<<<<+>>>>>>>>>>>-]>]
    +>>>>>>>+
    The byte cell of the next pass: the doubled count less twice the
    longest line that the tape holds; zero after the last character of
    such a line ends the reading there
    >>>>+++++++++++++++++++[<+++++++++++++++++++[<--------------------------------->-]>-]<<+<
  ]
  >
]

Drawing set up: clear the spare spacer cell; move the doubled character
count less one four cells up as the indentation count of row 0; make the
three cells of the top row end silent and step onto its first cell
<<[-]
<[-[>>>>+<<<<-]]
<<<<<<++<+++<+++
[>]<

Row loop: one pass per output row from the top down
[
  Head: blank cell and slash cell; leading blanks; slash flag
  >>>>>++++++++[<++++++<++++>>-]
  >>>[-[<+<<<<.>>>>>-]]
  <<+<<-<<<<
  Segment output walk: one pass per run cell
  [
    -
    [-[>+<-]>]
    >>>
    [.[>]]
    <<[<+>-]
    >>>[<<-[<++>-]>>-]
    <<[++[<+>--]>+<]
    >>>[<+>-]
    <<<<<<<<
  ]
  Tail: line end; clean up the frame; step onto the next row
  >>>>>++++++++++.
  >+
  [[-]<]
  <<<
]

Trailing loop: its body never runs
[-.,...]
