Tuskard
writes 1 2 4 8 16 and so on in decimal: each number twice the one before
one number a line and without end

Tape layout
  cell 0   sentinel: always 0 and ends the print walk
  cell 1   newline cell: holds the line end character 10
  from cell 2 up every decimal digit of the number takes a pair of cells:
  first its marker cell and then its digit cell
  a marker cell holds 1 for a digit of the number and 0 above the top digit
  a digit cell holds the digit 0 to 9
  pair 0 holds the units and the top pair holds the leading digit

Start on cell 1
>

Initialisation: the newline cell and then the number 1 as digit pair 0
++++++++++              newline cell holds 10
>>+                     digit cell of pair 0 holds 1
<+                      marker of pair 0 holds 1 and the walks start here

Main loop on the marker of the top pair: it holds 1 whenever it is tested
so the loop never ends
[
   Print walk: from the top pair down to the sentinel
   [
      +++++             the marker becomes 6
      [>++++++++<-]     six times 8 turns the digit into its character
      >.                write the digit character
      <++++++           the marker becomes 6 again
      [>--------<-]     six times 8 turns the character back into the digit
      +                 the marker holds 1 again
      <<                on to the next lower pair or the sentinel
   ]
   >.                   write the line end from the newline cell
   >                    on to the marker of pair 0

   Doubling walk: from pair 0 up until a marker cell holds 0
   [
      -                 the marker now holds the carry in (0 or 1)
                        and from here on is the accumulator of the new digit
      >                 on to the digit cell

      Unit nest: one level for each unit of the digit
      every unit adds 2 to the accumulator
      but the fifth takes 8 off and carries 1 by setting the next marker to 2
      [<++>-            first unit
       [<++>-           second unit
        [<++>-          third unit
         [<++>-         fourth unit
          [<--------    fifth unit: the accumulator loses 8
           >>[-]++      the next marker holds 2: a carry into the next pair
           <-           back on the digit cell: one unit counted off
           [<++>-]      sixth to ninth units
          ]
         ]
        ]
       ]
      ]

      <[>+<-]           move the new digit from the accumulator into the digit cell
      +                 the marker holds 1 again
      >>                on to the marker of the next higher pair
   ]
   <<                   back down to the marker of the top pair
]
