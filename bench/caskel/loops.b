Nested counting loops: four loops inside each other count down from 100
100 and 100 and 23; each pass of the innermost one adds 2 and then 1 to a
sum through a moving loop; the low byte of the sum is written at the end
cells: a b c d sum spare

++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
[
  > ++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
    ++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
  [
    > ++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
      ++++++++++ ++++++++++ ++++++++++ ++++++++++ ++++++++++
    [
      > ++++++++++ ++++++++++ +++
      [
        - > ++ > + [ - < + > ] < <
      ]
      < -
    ]
    < -
  ]
  < -
]
>>>> . [-] ++++++++++ .
